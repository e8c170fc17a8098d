#include "editor/PresetListModel.h"
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"
#include "services/Log.h"

#include "support/HostileXml.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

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
