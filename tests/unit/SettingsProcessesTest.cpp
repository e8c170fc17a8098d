// Hostile keys and values through the settings file as several hosts meet them: one process stores a
// value, a second changes another key, a third reads everything. Each process is the settings peer, a
// module-like user of orbel::settings::get, and runs in the test's temporary home.
#include "services/Log.h"
#include "services/Settings.h"
#include "services/Utf8Bytes.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
juce::String bytes(const char* text, size_t size)
{
    return juce::String::fromUTF8(text, static_cast<int>(size));
}

template <size_t N> juce::String bytes(const char (&text)[N])
{
    return bytes(text, N - 1);
}

juce::String hexOf(const juce::String& text)
{
    const auto bytes = orbel::utf8BytesOf(text);
    return juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size()), 0);
}

struct PeerRun
{
    juce::String output;
    bool finished = false; // the peer printed "done": it neither crashed nor hung
};

PeerRun runPeer(const juce::StringArray& step)
{
    juce::StringArray command{SOLK_SETTINGS_PEER};
    command.addArray(step);
    juce::ChildProcess peer;
    if (!peer.start(command, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = peer.readAllProcessOutput();
    peer.waitForProcessToFinish(10000);
    return {output, output.endsWith("done\n")};
}

// Every key and value of the file as a third process reads it.
std::map<std::string, std::string> readByAThirdProcess(bool& finished)
{
    const auto run = runPeer({"dump"});
    finished = run.finished;
    std::map<std::string, std::string> values;
    for (const auto& line : juce::StringArray::fromLines(run.output))
        if (line.containsChar(' '))
            values[line.upToFirstOccurrenceOf(" ", false, false).toStdString()] =
                line.fromFirstOccurrenceOf(" ", false, false).toStdString();
    return values;
}

// The file as a build that wrote it before this one left it: another module's settings.
void writeOtherModulesSettings()
{
    const auto file = orbel::settings::settingsFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                     "  <VALUE name=\"tooltips\" val=\"0\"/>\r\n"
                                     "  <VALUE name=\"futureKey\" val=\"kept\"/>\r\n"
                                     "</PROPERTIES>\r\n"));
}

juce::StringArray refusalsLogged()
{
    juce::StringArray lines, found;
    lines.addLines(orbel::logFile().loadFileAsString());
    for (const auto& line : lines)
        if (line.substring(20).startsWith("Settings change not saved: "))
            found.add(line.substring(20));
    return found;
}

struct HostileCase
{
    juce::String what;
    juce::StringArray store; // the first process's step
    juce::String key, value; // what it stores
    bool refused;            // else it reads back
};

HostileCase setting(const juce::String& what, const juce::String& key, const juce::String& value)
{
    return {what, {"set", hexOf(key), hexOf(value)}, key, value, false};
}

std::vector<HostileCase> hostileCases()
{
    std::vector<HostileCase> cases{
        setting("a value spelling XML with mixed text", "x", "<a>t<b><c/></b></a>"),
        setting("a value spelling XML with text before an empty element", "x", "<a>t<b/></a>"),
        setting("a value spelling XML with a character reference to CR", "x", "<a>1&#13;2</a>"),
        setting("a value spelling XML with a raw CR", "x", bytes("<a>1\r2</a>")),
        setting("a value spelling XML with a non-ASCII character", "x", bytes("<a>caf\xc3\xa9</a>")),
        setting("a value spelling XML with a control character", "x", bytes("<a>\x1b</a>")),
        setting("a value spelling XML in another encoding", "x",
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"),
        setting("a value holding ESC", "updateUrl", bytes("https://example.com/\x1b[31m")),
        setting("U+FFFE", "x",
                bytes("a\xef\xbf\xbe"
                      "b")),
        setting("U+FFFF", "x",
                bytes("a\xef\xbf\xbf"
                      "b")),
        setting("a CR alone", "x", bytes("a\rb")),
        setting("a key holding ESC", bytes("k\x1b"), "v"),
        setting("a key holding U+FFFE and a backslash", bytes("k\\\xef\xbf\xbe"), "v"),
        setting("backslashes that look like escapes", "x", "C:\\Presets\\x1b\\\\"),
        setting("backslashes beside a control character", "x", bytes("\\x1b\x1b\\")),
        setting("a byte that is no UTF-8", "x",
                bytes("a\xff"
                      "b")),
        setting("a value ending inside a character", "x", bytes("a\xc2")),
        setting("a surrogate", "x",
                bytes("a\xed\xa0\x80"
                      "b")),
        setting("a character past U+10FFFF", "x",
                bytes("a\xf4\x90\x80\x80"
                      "b")),
        setting("an overlong zero", "x",
                bytes("a\xc0\x80"
                      "b")),
        {"a favourite named with U+FFFE",
         {"favourite", hexOf(bytes("Preset\xef\xbf\xbe"))},
         "favourites",
         bytes("U:Preset\xef\xbf\xbe"),
         false},
        {"1,001 values (999 beside the two of another module)", {"many", "999"}, "many0", "0", true},
        {"a value of more bytes than the file may hold", {"large", juce::String(1 << 20)}, "large", {}, true},
    };
    for (char c = 1; c < 0x20; ++c)
    {
        const char text[] = {'a', c, 'b', 0};
        cases.push_back(setting("the control character " + juce::String((int)c), "x", bytes(text)));
    }
    return cases;
}
} // namespace

// After each case the other modules' settings are all there, nothing was moved aside as damaged, no process
// died, and the value reads back byte for byte in the third process, or the first refused it with a line in
// the log.
TEST(SettingsProcesses, HostileValuesReadBackOrAreRefusedAndLoseNothing)
{
    for (const auto& c : hostileCases())
    {
        const TemporaryHome home;
        writeOtherModulesSettings();

        EXPECT_TRUE(runPeer(c.store).finished) << c.what << ": the storing process";
        EXPECT_TRUE(runPeer({"set", hexOf("checkForUpdates"), hexOf("0")}).finished)
            << c.what << ": the process that changes another key";
        bool finished = false;
        const auto values = readByAThirdProcess(finished);
        EXPECT_TRUE(finished) << c.what << ": the reading process";

        EXPECT_EQ(values.count(hexOf("tooltips").toStdString()), 1u) << c.what;
        EXPECT_EQ(values.count(hexOf("futureKey").toStdString()), 1u) << c.what;
        EXPECT_EQ(values.count(hexOf("checkForUpdates").toStdString()), 1u) << c.what;
        const auto folder = orbel::settings::defaultFolder();
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "settings.xml.damaged*"), 0) << c.what;

        const auto stored = values.find(hexOf(c.key).toStdString());
        if (c.refused)
        {
            EXPECT_TRUE(stored == values.end()) << c.what;
            EXPECT_EQ(refusalsLogged().size(), 1) << c.what;
        }
        else
        {
            EXPECT_TRUE(stored != values.end() && stored->second == hexOf(c.value).toStdString())
                << c.what << ": read back as "
                << (stored != values.end() ? juce::String(stored->second) : juce::String("nothing"));
            EXPECT_TRUE(refusalsLogged().isEmpty()) << c.what;
        }
    }
}
