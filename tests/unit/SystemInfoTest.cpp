/*
 * Tests the diagnostic text the plug-in reports. The checks cover the format name for each wrapper
 * type, the six system lines before and during playback, how private folders in a path become
 * placeholders, and the two-line settings and log report. Each processor is built through
 * processorWrappedAs, which sets the wrapper type JUCE records while a processor is constructed.
 * Path tests run inside a TemporaryHome, so the home folder and the folders derived from it are
 * known.
 */
#include "services/Settings.h"
#include "services/SystemInfo.h"
#include "services/SystemInfoPaths.h"

#include "support/StubProcessor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <regex>

namespace orbel
{

namespace
{
// A processor with stereo main buses and a sidechain that is off until enabled.
struct BusesOnlyProcessor : StubProcessor
{
    // The sidechain bus is declared with enabled set to false, so the layout line reads "sidechain
    // off" until enableAllBuses switches it on.
    BusesOnlyProcessor()
        : StubProcessor(BusesProperties()
                            .withInput("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput("Output", juce::AudioChannelSet::stereo(), true)
                            .withInput("Sidechain", juce::AudioChannelSet::stereo(), false))
    {
    }
};

// JUCE reads the pending wrapper type while the processor is constructed, so it has to be set
// before make_unique.
std::unique_ptr<BusesOnlyProcessor> processorWrappedAs(juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    auto processor = std::make_unique<BusesOnlyProcessor>();
    // Resets the pending type so that processors created later in the run do not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST(SystemInfo, NamesTheFormatFromTheWrapperType)
{
    using P = juce::AudioProcessor;
    // Every wrapper type has its own expected name. Undefined is expected to read "CLAP".
    const std::pair<P::WrapperType, const char*> cases[] = {
        {P::wrapperType_Undefined, "CLAP"},
        {P::wrapperType_VST3, "VST3"},
        {P::wrapperType_VST, "VST"},
        {P::wrapperType_AudioUnit, "AU"},
        {P::wrapperType_AudioUnitv3, "AUv3"},
        {P::wrapperType_AAX, "AAX"},
        {P::wrapperType_Standalone, "Standalone"},
        {P::wrapperType_Unity, "Unity"},
        {P::wrapperType_LV2, "LV2"},
    };

    // The expected name is streamed into each failure message, so a failing case names itself.
    for (const auto& [type, name] : cases)
        EXPECT_EQ(wrapperTypeName(*processorWrappedAs(type)), name) << name;
}

TEST(SystemInfo, LinesBeforeTheHostPreparesThePlugIn)
{
    // The processor is never given a sample rate or buffer size. This is the state before a host
    // prepares it.
    const auto processor = processorWrappedAs(juce::AudioProcessor::wrapperType_VST3);
    // 32 is the build number passed in. It appears as "build 32" in the first line.
    const auto lines = systemInfoText(*processor, 32);

    // ASSERT rather than EXPECT, because the checks below index all six lines.
    ASSERT_EQ(lines.size(), 6);
    // The library and this test may be compiled on either side of midnight: the date's form is checked.
    EXPECT_TRUE(std::regex_match(
        lines[0].toStdString(),
        std::regex(R"(SOLK 1\.0\.1 \(build 32, VST3, 64-bit, built [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}\))")))
        << lines[0];
    // The host and OS lines are compared with what JUCE reports on the machine running the test,
    // so the test does not depend on one machine.
    EXPECT_EQ(lines[1], "Host: " + juce::String(juce::PluginHostType().getHostDescription()));
    EXPECT_EQ(lines[2], "OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit");
    // The CPU line holds the trimmed model name, then cores and threads, then RAM in GB after a
    // semicolon. Only its pieces are checked, because the counts vary per machine.
    EXPECT_TRUE(lines[3].startsWith("CPU: " + juce::SystemStats::getCpuModel().trim() + ", ")) << lines[3];
    EXPECT_TRUE(lines[3].contains(" cores / ") && lines[3].contains(" threads")) << lines[3];
    EXPECT_TRUE(lines[3].endsWith(" GB") && lines[3].contains("; RAM ")) << lines[3];
    // With no rate and no buffer, the audio line says "not playing" and shows buffer and latency
    // as 0.
    EXPECT_EQ(lines[4], "Audio: not playing, buffer 0, latency 0 samples");
    EXPECT_EQ(lines[5], "Layout: 2 in / 2 out, sidechain off");
}

TEST(SystemInfo, AudioAndLayoutWhilePlaying)
{
    // An Undefined wrapper, so the first line names CLAP, as in the first test.
    const auto processor = processorWrappedAs(juce::AudioProcessor::wrapperType_Undefined);
    processor->setRateAndBufferSizeDetails(48000.0, 512);
    // Latency in milliseconds is 64 / 48000 × 1000 = 1.333…, shown with two decimals as 1.33 in
    // the expected line.
    processor->setLatencySamples(64);

    auto lines = systemInfoText(*processor, 32);
    EXPECT_TRUE(lines[0].startsWith("SOLK 1.0.1 (build 32, CLAP, 64-bit, built ")) << lines[0];
    EXPECT_EQ(lines[4], "Audio: 48000 Hz, buffer 512, latency 64 samples (1.33 ms)");

    // Offline rendering adds ", offline render" to the end of the audio line.
    processor->setNonRealtime(true);
    // Enabling all buses turns the sidechain on. It is asserted because the layout check below
    // depends on it.
    ASSERT_TRUE(processor->enableAllBuses());
    lines = systemInfoText(*processor, 32);
    EXPECT_EQ(lines[4], "Audio: 48000 Hz, buffer 512, latency 64 samples (1.33 ms), offline render");
    EXPECT_EQ(lines[5], "Layout: 2 in / 2 out, sidechain on");
}

TEST(AnonymisePath, ReplacesPrivateFoldersAtFolderBoundaries)
{
    // The two asserts below confirm that the application data and documents folders are derived
    // from this temporary home; the cases rely on that.
    TemporaryHome home;
    const auto homePath = home.path().getFullPathName();
    const auto appData =
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName();
    const auto documents =
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName();
    // These preconditions are the Linux layout with no user-dirs override.
    ASSERT_EQ(appData, homePath + "/.config");
    ASSERT_EQ(documents, homePath + "/Documents");

    // The Linux forms of the folders: the home folder is "~".
    const std::pair<juce::String, juce::String> cases[] = {
        {appData + "/Orbel DSP/SOLK", "~/.config/Orbel DSP/SOLK"},
        {documents + "/Orbel DSP/SOLK/SOLK-User-Manual.pdf",
         "~/Documents/Orbel DSP/SOLK/SOLK-User-Manual.pdf"},
        {homePath + "/notes/solk.log", "~/notes/solk.log"},
        {homePath, "~"},
        {homePath + "/", "~/"},
        {homePath.toUpperCase() + "/x.log", "~/x.log"},
        {homePath + "2/private/solk.log", "solk.log"},
        {appData + "-old/solk.log", "~/.config-old/solk.log"},
        {"/var/log/solk.log", "solk.log"},
        {"D:\\Logs\\solk.log", "solk.log"},
        {"solk.log", "solk.log"},
    };

    // Replacement happens only at whole-folder boundaries and ignores case. homePath in upper case
    // still becomes "~". homePath + "2" is a different folder, so only the file name is kept.
    // appData + "-old" is not the config folder but lies under home, so it becomes
    // "~/.config-old". Paths outside home, including a drive-letter path, shrink to their file
    // name.
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(anonymisePath(path), expected) << path;
}

// A documents folder that the desktop's list of user folders puts outside the home folder is still hidden
// behind its placeholder.
TEST(AnonymisePath, ADocumentsFolderElsewhereShowsAsItsPlaceholder)
{
    TemporaryHome home;
    // A fresh folder under the temp directory, outside the temporary home.
    const auto elsewhere = juce::File::getSpecialLocation(juce::File::tempDirectory)
                               .getNonexistentChildFile("solk-documents", "");
    // The guard deletes that folder when the scope ends, including when an ASSERT returns early.
    const juce::ScopeGuard removal{[&] { elsewhere.deleteRecursively(); }};
    const auto documents = elsewhere.getChildFile("alice/Docs");
    ASSERT_TRUE(documents.createDirectory());
    ASSERT_TRUE(home.path().getChildFile(".config").createDirectory());
    // Writes XDG_DOCUMENTS_DIR into user-dirs.dirs in the home's config folder. The next assert
    // proves that JUCE now resolves the documents folder to the path outside home.
    ASSERT_TRUE(home.path()
                    .getChildFile(".config/user-dirs.dirs")
                    .replaceWithText("XDG_DOCUMENTS_DIR=\"" + documents.getFullPathName() + "\"\n"));
    ASSERT_EQ(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory), documents);

    // The documents folder still maps to "~/Documents" although it is not under the home folder.
    EXPECT_EQ(anonymisePath(documents.getFullPathName() + "/manual.pdf"), "~/Documents/manual.pdf");
}

TEST(PathInfo, NamesTheSettingsFolderAndTheLogFile)
{
    TemporaryHome home;
    // The expected folder is computed through anonymisePath itself and then pinned to a literal
    // further down.
    const auto settingsFolder = anonymisePath(settings::defaultFolder().getFullPathName());

    const auto lines = pathInfoText();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Settings: " + settingsFolder);
    // The log file is expected in a logs subfolder of the settings folder.
    EXPECT_EQ(lines[1], "Log: " + settingsFolder + "/logs/solk.log");
    EXPECT_EQ(settingsFolder, "~/.config/Orbel DSP/SOLK");
    // The temporary home's own folder name must not appear anywhere in the text, so no part of the
    // private path shows.
    EXPECT_FALSE(lines.joinIntoString("\n").contains(home.path().getFileName()));
}

} // namespace orbel
