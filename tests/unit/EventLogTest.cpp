/*
 * Each failing preset operation should write exactly one log line, and that line names the file or
 * preset and the reason; the successful ones should write nothing. The module start line is
 * checked as well. The fixture reads the whole log file each time and strips each line's time
 * stamp. loggedBy counts the lines before an operation and keeps only the ones after them. This
 * works because the log only grows while the operation runs.
 */
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"
#include "services/Log.h"
#include "services/ModuleStartLog.h"
#include "services/SystemInfo.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// The number of characters cut from the front of every line as its time stamp. messages() assumes
// each line starts with a prefix of exactly this length.
constexpr int timePrefixBytes = 20;

// A processor in a fresh home, and the log lines its operations add.
class EventLog : public testing::Test
{
  protected:
    // The messages of the log's lines, without their time stamps.
    static juce::StringArray messages()
    {
        juce::StringArray lines;
        lines.addLines(orbel::logFile().loadFileAsString());
        lines.removeEmptyStrings();
        for (auto& line : lines)
            line = line.substring(timePrefixBytes);
        return lines;
    }

    // The messages logged while operation ran.
    static juce::StringArray loggedBy(const std::function<void()>& operation)
    {
        const auto before = messages().size();
        operation();
        auto after = messages();
        // Dropping as many lines from the front as there were before the operation leaves only
        // that operation's lines. For example, 7 lines before and 9 after leaves the last 2.
        after.removeRange(0, before);
        return after;
    }

    juce::File file(const juce::String& name) const { return home.path().getChildFile(name); }

    // home is declared first, so the temporary home exists before the processor is built. platform
    // is bound after processor, so it refers to a constructed object.
    TemporaryHome home;
    SolkProcessor processor;
    marqen::Platform& platform = processor.platform;
};
} // namespace

TEST_F(EventLog, RefusedPresetFilesAreLoggedWithTheReason)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* reason;
    };
    // Each case is a file the loader must refuse, together with the words its log line must
    // contain. missing.solk has no text, so it is never written.
    const Case cases[] = {
        {"nested.solk", "<SOLKPRESET>" + juce::String::repeatedString("<a>", 20), "nesting deeper than 16"},
        {"other.solk", R"(<OTHER mix="50"/>)", "the root element is not <SOLKPRESET>"},
        {"cut.solk", R"(<SOLKPRESET mix="50")", "an unclosed element"},
        {"big.solk",
         R"(<SOLKPRESET mix="50" presetDescription=")" + juce::String::repeatedString("x", 300000) + R"("/>)",
         "larger than 262144 bytes"},
        {"missing.solk", {}, "not a file"},
    };

    for (const auto& c : cases)
    {
        if (c.text.isNotEmpty())
        {
            // Files are written into the temporary home, so they disappear with it.
            ASSERT_TRUE(file(c.name).replaceWithText(c.text));
        }

        const auto logged = loggedBy([&] { EXPECT_FALSE(platform.loadPresetFromFile(file(c.name))); });

        // A refused load must add exactly one line, not one per check.
        ASSERT_EQ(logged.size(), 1) << c.name;
        EXPECT_TRUE(logged[0].startsWith("Preset file refused: " + file(c.name).getFullPathName() + " ("))
            << logged[0];
        EXPECT_TRUE(logged[0].contains(c.reason)) << logged[0];
    }
}

TEST_F(EventLog, FailedSavesRenamesAndDeletesAreLogged)
{
    const auto notAFolder = file("plain-file");
    ASSERT_TRUE(notAFolder.replaceWithText("x"));

    struct Case
    {
        const char* what;
        std::function<void()> operation;
        juce::String message;
    };
    // A path that runs through a plain file cannot be written. This message is the reason part
    // that the expected line wraps in parentheses.
    const auto inTheWay = "\"" + notAFolder.getFullPathName() + "\" is a file, not a folder";
    // saveToFile is given "Mix", but the logged path is "Mix.solk", so the extension is added
    // before the write is attempted. A name of only dots leaves no legal file name. The other
    // three cases act on a preset that was never saved.
    const Case cases[] = {
        {"file save", [&] { EXPECT_FALSE(platform.saveToFile(notAFolder.getChildFile("Mix"))); },
         "Preset file not written: " + notAFolder.getChildFile("Mix.solk").getFullPathName() + " (" +
             inTheWay + ")"},
        {"save without a usable name",
         [&] { EXPECT_EQ(platform.saveUserPreset("...", {}, false), marqen::presetNameIllegal); },
         R"(Preset not saved: "..." (no legal file name))"},
        {"rename", [&] { EXPECT_FALSE(platform.renameUserPreset("Missing", "Other")); },
         R"(Preset not renamed: "Missing" to "Other" (its file was renamed or removed))"},
        {"delete", [&] { EXPECT_FALSE(platform.deleteUserPreset("Missing")); },
         R"(Preset not deleted: "Missing" (its file was renamed or removed))"},
        {"details", [&] { EXPECT_FALSE(platform.updatePresetMeta("Missing", {})); },
         R"(Preset details not saved: "Missing" (its file was renamed or removed))"},
    };

    for (const auto& c : cases)
        EXPECT_EQ(loggedBy(c.operation), juce::StringArray(c.message)) << c.what;

    // The presets folder cannot be made where a file of its name lies.
    marqen::presetsFolder().getParentDirectory().createDirectory();
    // The parent folder is made first, so that a file can sit where the presets folder belongs.
    // The save must then fail with presetNotWritten and name that path.
    ASSERT_TRUE(marqen::presetsFolder().replaceWithText("x"));
    EXPECT_EQ(
        loggedBy([&] { EXPECT_EQ(platform.saveUserPreset("Bus", {}, false), marqen::presetNotWritten); }),
        juce::StringArray("Preset not saved: \"Bus\" (\"" + marqen::presetsFolder().getFullPathName() +
                          "\" is a file, not a folder)"));
}

TEST_F(EventLog, SuccessfulOperationsLogNothing)
{
    // The steps depend on one another in order: the rename needs the saved "Bus", and both the
    // load and the delete need "Drums". A failure early on would also show up later as an
    // unexpected log line.
    const auto logged = loggedBy(
        [&]
        {
            EXPECT_EQ(platform.saveUserPreset("Bus", {}, false), marqen::presetSaved);
            EXPECT_TRUE(platform.renameUserPreset("Bus", "Drums"));
            EXPECT_TRUE(platform.loadUserPreset("Drums"));
            EXPECT_TRUE(platform.saveToFile(file("Drums copy")));
            EXPECT_TRUE(platform.deleteUserPreset("Drums"));
        });
    EXPECT_TRUE(logged.isEmpty()) << logged.joinIntoString(" | ");
}

TEST_F(EventLog, TheModuleStartNamesVersionFormatAndSystem)
{
    const auto line = orbel::moduleStartLine(processor);
    // The line starts with the product name, the version, the wrapper type and the host, and ends
    // with the operating system's name and "64-bit".
    EXPECT_TRUE(line.startsWith("SOLK 1.0.1 started (" + orbel::wrapperTypeName(processor) + ", host "))
        << line;
    EXPECT_TRUE(line.endsWith(", " + juce::SystemStats::getOperatingSystemName() + " 64-bit)")) << line;
}
