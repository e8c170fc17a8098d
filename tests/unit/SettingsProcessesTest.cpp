// Hostile keys and values through the settings file as several hosts meet them: one process stores a
// value, a second changes another key, a third reads everything. Each process is the settings peer, a
// module-like user of orbel::settings::get, and runs in the test's temporary home.
#include "EditorMenuSupport.h"
#include "processor/PresetStoreLists.h"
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

namespace
{
juce::StringArray steps(std::initializer_list<std::initializer_list<const char*>> list)
{
    juce::StringArray arguments;
    for (const auto& step : list)
    {
        if (!arguments.isEmpty())
            arguments.add("+");
        for (const auto* word : step)
            arguments.add(word);
    }
    return arguments;
}

juce::String settingsFolderContents()
{
    juce::StringArray names;
    for (const auto& file :
         orbel::settings::defaultFolder().findChildFiles(juce::File::findFilesAndDirectories, false))
        names.add(file.getFileName());
    names.sort(false);
    return names.joinIntoString(" ");
}
} // namespace

// A host that has run out of file descriptors for a moment: the settings file's open fails once (EMFILE),
// with every descriptor taken or with only the lock's left. The settings do not go to memory for the rest of
// the run: a change made meanwhile says why it was not saved, and the next change, or the host's quit, writes
// it with every other module's keys.
TEST(SettingsProcesses, AFailedOpenOfTheFileForAMomentLosesNoChange)
{
    const auto glue = hexOf("Glue"), key = hexOf("uiScale"), value = hexOf("1.5");
    const struct
    {
        const char* what;
        juce::StringArray steps;
        bool favourite; // the steps mark "Glue" a favourite while the file cannot be opened
        bool scale;     // a later step sets uiScale
    } rows[] = {
        {"the first read, when no descriptor is free",
         steps({{"starve", "0"}, {"open"}, {"feed"}, {"set", key.toRawUTF8(), value.toRawUTF8()}}), false,
         true},
        {"a change's read, when only the lock's descriptor is free",
         steps({{"open"},
                {"starve", "1"},
                {"favourite", glue.toRawUTF8()},
                {"feed"},
                {"set", key.toRawUTF8(), value.toRawUTF8()}}),
         true, true},
        {"a change's read, and the host quits after",
         steps({{"open"}, {"starve", "1"}, {"favourite", glue.toRawUTF8()}, {"feed"}}), true, false},
    };

    for (const auto& row : rows)
    {
        const TemporaryHome home;
        writeOtherModulesSettings();

        const auto run = runPeer(row.steps);
        EXPECT_TRUE(run.finished) << row.what << ": " << run.output;
        if (row.favourite)
        {
            EXPECT_TRUE(run.output.contains("told: \"" + orbel::settings::settingsFile().getFullPathName() +
                                            "\" cannot be read (Too many open files)"))
                << row.what << ": " << run.output;
        }

        bool finished = false;
        const auto values = readByAThirdProcess(finished);
        EXPECT_TRUE(finished) << row.what;
        EXPECT_EQ(values.count(hexOf("tooltips").toStdString()), 1u) << row.what;
        EXPECT_EQ(values.count(hexOf("futureKey").toStdString()), 1u) << row.what;
        const auto favourites = values.find(hexOf("favourites").toStdString());
        if (row.favourite)
        {
            EXPECT_TRUE(favourites != values.end() && favourites->second == hexOf("U:Glue").toStdString())
                << row.what << ": the favourite is not on disk";
        }
        if (row.scale)
        {
            const auto scale = values.find(key.toStdString());
            EXPECT_TRUE(scale != values.end() && scale->second == value.toStdString())
                << row.what << ": the change is not on disk";
        }
        EXPECT_EQ(settingsFolderContents(), "logs settings.lock settings.xml") << row.what;
    }
}

namespace
{
// The longest that calls made on this thread took.
struct LongestCall
{
    double ms = 0;
    juce::String which;

    template <typename Call> void time(const juce::String& what, Call&& call)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        call();
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        if (took > ms)
        {
            ms = took;
            which = what;
        }
    }
};

juce::String onDisk(const juce::String& key)
{
    const auto xml = juce::parseXML(orbel::settings::settingsFile());
    if (xml != nullptr)
        for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == key)
                return value->getStringAttribute("val");
    return "<absent>";
}
} // namespace

// Another host keeps the settings' lock for 8 s (stopped mid-write, say) while this host's message thread
// changes settings: no change call holds the thread longer than a frame, nothing is written without the
// lock, the open editor tells the user after a few seconds that the settings wait, and every change is on
// disk once the lock is free, without a further change or a quit.
TEST(SettingsProcesses, ChangesWaitForALockThatAnotherProcessKeepsWithoutHoldingTheMessageThread)
{
    const TemporaryHome home;
    writeOtherModulesSettings();
    auto* settings = orbel::settings::get();
    settings->setValue("checkForUpdates", false);
    settings->setValue("quickStartAtStartup", false);
    ASSERT_EQ(onDisk("checkForUpdates"), "0");
    SolkProcessor processor;
    const auto editor = std::make_unique<SolkEditor>(processor);

    juce::ChildProcess otherHost;
    ASSERT_TRUE(otherHost.start(juce::StringArray{SOLK_SETTINGS_PEER, "hold", "8000"},
                                juce::ChildProcess::wantStdOut));
    char locked[7] = {};
    ASSERT_EQ(otherHost.readProcessOutput(locked, 6), 6);
    ASSERT_STREQ(locked, "locked") << "the other host did not get the lock";
    const auto written = orbel::settings::settingsFile().loadFileAsString();
    const auto surelyHeldUntil = juce::Time::getMillisecondCounter() + 7000;

    LongestCall longest;
    auto* message = juce::MessageManager::getInstance();
    longest.time("setValue", [&] { orbel::settings::get()->setValue("uiScale", "1.5"); });
    message->runDispatchLoopUntil(20);
    longest.time("a favourite", [] { marqen::setFavourite("U:Glue", true); });
    message->runDispatchLoopUntil(20);
    longest.time("update",
                 [] { orbel::settings::update([](juce::PropertiesFile& f) { f.setValue("tooltips", 1); }); });
    message->runDispatchLoopUntil(20);
    longest.time("removeValue", [&] { orbel::settings::get()->removeValue("futureKey"); });

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (otherHost.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        longest.time("a read", [] { orbel::settings::get()->getValue("uiScale"); });
        if (juce::Time::getMillisecondCounter() < surelyHeldUntil)
        {
            EXPECT_EQ(orbel::settings::settingsFile().loadFileAsString(), written)
                << "written without the lock";
        }
        message->runDispatchLoopUntil(50);
    }
    ASSERT_FALSE(otherHost.isRunning()) << "the other host still runs after 20 s";
    EXPECT_EQ(settings->getValue("uiScale"), "1.5") << "shown meanwhile";

    for (int turn = 0; turn < 500 && onDisk("futureKey") != "<absent>"; ++turn)
        message->runDispatchLoopUntil(10);
    EXPECT_EQ(onDisk("uiScale"), "1.5") << "not on disk 5 s after the lock was free";
    EXPECT_EQ(onDisk("favourites"), "U:Glue");
    EXPECT_EQ(onDisk("tooltips"), "1");
    EXPECT_EQ(onDisk("futureKey"), "<absent>");
    EXPECT_EQ(onDisk("checkForUpdates"), "0");
    EXPECT_LE(longest.ms, 20.0) << "the longest call on the message thread took " << longest.ms << " ms ("
                                << longest.which << ")";
    const auto lock = orbel::settings::defaultFolder().getChildFile("settings.lock").getFullPathName();
    EXPECT_EQ(
        menutest::newestAlertText(),
        juce::String::fromUTF8("S\xc3\x98LK. The settings are not saved yet: another program keeps \"") +
            lock + "\". They are saved once it lets go; if the host quits before, they are lost.");
    menutest::closeAllAlerts();
}
