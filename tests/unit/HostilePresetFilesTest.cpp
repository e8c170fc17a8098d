#include "editor/PresetListModel.h"
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"
#include "services/Log.h"
#include "services/LogText.h"

#include "support/HostileXml.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Good presets on either side of one hostile file in the presets folder of a fresh home.
class HostilePresetFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        marqen::presetsFolder().createDirectory();
        writeGood("Alpha", 40.0);
        writeGood("Zed", 60.0);
    }

    static void writeGood(const juce::String& name, double mix)
    {
        marqen::PresetData data;
        data.name = name;
        data.values.set("mix", mix);
        ASSERT_TRUE(marqen::writePresetFile(marqen::userPresetFile(name), data));
    }

    static int timesLogged(const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines(orbel::logFile().loadFileAsString());
        int count = 0;
        for (const auto& line : lines)
            count += line.contains("Preset file refused: " + file.getFullPathName() + " (") ? 1 : 0;
        return count;
    }

    juce::StringArray browserUserRows()
    {
        juce::StringArray names;
        for (const auto& item : callbacks.items())
            if (item.kind == 1)
                names.add(item.name);
        return names;
    }

    TemporaryHome home;
    SolkProcessor processor;
    marqen::Platform& platform = processor.platform;
    orbel::PresetBrowserCallbacks callbacks = marqen::ui::presetCallbacks(processor);
};
} // namespace

// Stepping to the next or previous preset and the browser's listing read every file in the folder: a hostile
// file is skipped, its refusal is logged once, and the other presets stay listed.
TEST_F(HostilePresetFile, IsSkippedByNextPreviousAndTheBrowserAndLoggedOnce)
{
    const auto rows =
        hostilexml::hostileXmlTexts("SOLKPRESET", static_cast<size_t>(marqen::maxPresetFileBytes));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto hostile = marqen::userPresetFile("Hostile " + juce::String(static_cast<int>(i)));
        ASSERT_LE(row.text.size(), static_cast<size_t>(marqen::maxPresetFileBytes)) << row.what;
        ASSERT_TRUE(hostile.replaceWithData(row.text.data(), row.text.size())) << row.what;

        ASSERT_TRUE(platform.loadUserPreset("Alpha")) << row.what;
        platform.step(+1);
        EXPECT_EQ(platform.getPresetInfo(), (marqen::PresetInfo{"Zed", 1, 0})) << row.what;
        platform.step(-1);
        EXPECT_EQ(platform.getPresetInfo(), (marqen::PresetInfo{"Alpha", 1, 0})) << row.what;
        EXPECT_EQ(browserUserRows(), juce::StringArray("Alpha", "Zed")) << row.what;
        EXPECT_EQ(browserUserRows(), juce::StringArray("Alpha", "Zed")) << row.what;

        EXPECT_EQ(timesLogged(hostile), 1) << row.what;
        ASSERT_TRUE(hostile.deleteFile());
    }
}

// Anyone can put a file whose name is not UTF-8 into the folder, and no path the program holds names it: such
// a file is no preset, is skipped wherever the folder is read, and its refusal is logged once, with U+FFFD
// where its bytes are not UTF-8.
TEST_F(HostilePresetFile, WhoseNameIsNotUtf8IsSkippedAndLoggedOnce)
{
    const std::string replacement = "\xef\xbf\xbd";
    struct Name
    {
        std::string bytes, shown; // shown is empty where nothing is logged
    };
    const Name names[] = {
        {"\x80" + std::string(200, 'x') + ".solk", replacement + std::string(200, 'x') + ".solk"},
        {"\xc0\x80 overlong nul.solk", replacement + replacement + " overlong nul.solk"},
        {"cut \xe2\x82.solk", "cut " + replacement + ".solk"},
        {"surrogate \xed\xa0\x80.solk", "surrogate " + replacement + replacement + replacement + ".solk"},
        {"not a preset \xff.txt", ""},
    };
    const auto folder = marqen::presetsFolder();
    const auto good = marqen::userPresetFile("Alpha").loadFileAsString().toStdString();
    std::vector<std::string> paths;
    for (const auto& name : names)
        std::ofstream(paths.emplace_back(folder.getFullPathName().toStdString() + "/" + name.bytes)) << good;
    // Gone before the temporary home is deleted, which reads the folder with the framework.
    const std::unique_ptr<std::vector<std::string>, void (*)(std::vector<std::string>*)> removal(
        &paths,
        [](std::vector<std::string>* files)
        {
            for (const auto& path : *files)
                std::remove(path.c_str());
        });

    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(platform.loadUserPreset("Alpha"));
        platform.step(+1);
        EXPECT_EQ(platform.getPresetInfo(), (marqen::PresetInfo{"Zed", 1, 0}));
        EXPECT_EQ(browserUserRows(), juce::StringArray("Alpha", "Zed"));
    }
    for (const auto& name : names)
    {
        if (name.shown.empty())
            continue;
        EXPECT_EQ(timesLogged(folder.getChildFile(juce::String::fromUTF8(name.shown.c_str()))), 1)
            << name.shown;
    }
    EXPECT_FALSE(orbel::logFile().loadFileAsString().contains("not a preset"));
}

// A file whose name holds a control character (a line break typed into a file manager, say) names no preset:
// it is skipped wherever the folder is read, and its refusal is logged once, the character written as its
// escape. So are the other names that cannot be a preset's.
TEST_F(HostilePresetFile, WhoseNameCannotBeAPresetsIsSkippedAndLoggedOnce)
{
    const std::pair<juce::String, juce::String> names[] = {
        {"New\nLine.solk", "its name holds a control character"},
        {"Tab\tStop.solk", "its name holds a control character"},
        {"Escape\x1b.solk", "its name holds a control character"},
        {"Delete\x7f.solk", "its name holds a control character"},
        {"Back\\slash.solk", "its name holds a backslash"},
        {"~Tilde.solk", "its name starts with ~"},
        {".Hidden.solk", "its name starts with a dot"},
    };
    // Joined by hand: the framework reads a name that starts with "~" as a home folder.
    const auto inFolder = [folder = marqen::presetsFolder()](const juce::String& name)
    { return juce::File::createFileWithoutCheckingPath(folder.getFullPathName() + "/" + name); };
    const auto good = marqen::userPresetFile("Alpha").loadFileAsString().toStdString();
    for (const auto& [name, refusal] : names)
    {
        std::ofstream file(inFolder(name).getFullPathName().toStdString());
        file << good;
        ASSERT_TRUE(file.good()) << orbel::logText(name);
    }

    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(platform.loadUserPreset("Alpha"));
        platform.step(+1);
        EXPECT_EQ(platform.getPresetInfo(), (marqen::PresetInfo{"Zed", 1, 0}));
        EXPECT_EQ(browserUserRows(), juce::StringArray("Alpha", "Zed"));
    }
    const auto log = orbel::logFile().loadFileAsString();
    for (const auto& [name, refusal] : names)
    {
        const auto line = "Preset file refused: " + orbel::logText(inFolder(name).getFullPathName()) + " (" +
                          refusal + ")\n";
        EXPECT_TRUE(log.contains(line)) << line;
        EXPECT_EQ(log.indexOf(line), log.lastIndexOf(line)) << "logged once: " << line;
    }
}
