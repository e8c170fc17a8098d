// A double click on a row of the preset browser, through the X server, in the framework's VST3 hosting on a
// private X display with a window manager (with-x-display.sh): the first click loads the preset and closes
// the list, and the second must not reach the control the list uncovered.
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/EditorKeyboardFlows.h"
#include "support/PixelChecks.h"
#include "support/QuietEditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace
{
int run(const juce::String& command)
{
    return std::system(command.toRawUTF8());
}

// Runs the command while the host's loop keeps turning, as a host's does while the user clicks: each event
// reaches the plug-in as it comes, not all at once afterwards.
bool runWhileTheLoopTurns(const juce::String& command)
{
    juce::ChildProcess process;
    if (!process.start(juce::StringArray{"sh", "-c", command}, 0))
        return false;
    while (process.isRunning())
        HostedPlugin::pumpMessages(5);
    return process.getExitCode() == 0;
}

// The screen's pixels in that area.
juce::Image screenArea(juce::Rectangle<int> area)
{
    const auto file = juce::File::createTempFile(".png");
    const auto geometry = juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+" +
                          juce::String(area.getX()) + "+" + juce::String(area.getY());
    if (run("import -window root -crop " + geometry + " " + file.getFullPathName().quoted()) != 0)
        return {};
    auto image = juce::ImageFileFormat::loadFrom(file);
    file.deleteFile();
    return image;
}

// Runs the host's loop until the area shows something other than it did and then holds still (at most ten
// seconds); whether it did.
bool waitUntilAreaChangesAndSettles(juce::Rectangle<int> area, const juce::Image& before)
{
    auto last = screenArea(area);
    for (int tries = 0; tries < 50; ++tries)
    {
        HostedPlugin::pumpMessages(200);
        auto now = screenArea(area);
        if (!pixels::sameImages(now, before) && pixels::sameImages(now, last))
            return true;
        last = now;
    }
    return false;
}

// The values of the parameters once none of them has changed for half a second (at most five seconds).
std::vector<float> settledValues(const std::vector<juce::AudioProcessorParameter*>& parameters)
{
    const auto read = [&]
    {
        std::vector<float> values;
        for (auto* p : parameters)
            values.push_back(p->getValue());
        return values;
    };
    auto last = read();
    for (int tries = 0, still = 0; tries < 100 && still < 10; ++tries)
    {
        HostedPlugin::pumpMessages(50);
        const auto now = read();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

struct RowOverControl
{
    const char* what;
    int row;            // from the top of the list, 0 first
    int x;              // where on the row, in the editor at 100 %
    const char* preset; // the row's preset
    float input, mix;   // its values; Auto Gain is off in each
};

// User presets whose names the search "Twin" finds, in this order in the list.
void writeTwinPresets()
{
    editorflows::forgetPresets();
    std::filesystem::create_directories(editorflows::presetsFolder());
    for (int i = 1; i <= 7; ++i)
    {
        std::ofstream file(editorflows::presetsFolder() / ("Twin " + std::to_string(i) + ".solk"));
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOLKPRESET presetName=\"Twin " << i
             << "\" input=\"" << 6.0 + i / 10.0 << "\" mix=\"" << 10 * i << "\" autogain=\"0\"/>\n";
    }
}
} // namespace

// The list opens over the panel at 100 %: its fourth row lies over the Input knob, whose double click resets
// it, and its sixth over AUTO GAIN, which a click switches. A double click on either row loads that preset
// exactly as it was saved, each of three times (the second click's timing is the host's loop's).
TEST(HostedEditorDoubleClick, OnABrowserRowLoadsThePresetAsSavedWhateverLiesUnderTheRow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    writeTwinPresets();
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    auto* input = HostedPlugin::parameterNamed(*plugin, "Input");
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    auto* autoGain = HostedPlugin::parameterNamed(*plugin, "Auto Gain");
    ASSERT_TRUE(input != nullptr && mix != nullptr && autoGain != nullptr);

    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(activeWithThePlugInsView(window))
        << "the host's window never became active with the plug-in's view in it";
    const auto origin = window.getScreenPosition();
    const auto at = [&](int x, int y)
    { return juce::String(origin.x + x) + " " + juce::String(origin.y + y); };
    // The browser's search box and list, with its scroll bar; the rows alone, without the search box's caret.
    const juce::Rectangle<int> list{origin.x + 120, origin.y + 20, 860, 234};
    const auto rows = list.withTrimmedTop(60);

    const RowOverControl cases[] = {
        {"a row over the Input knob", 3, 330, "Twin 4", 6.4f, 40.0f},
        {"a row over AUTO GAIN", 5, 935, "Twin 6", 6.6f, 60.0f},
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round + 1));
            const auto panel = screenArea(list);
            ASSERT_EQ(run("xdotool mousemove " + at(280, 19) + " click 1"), 0); // the preset's name
            ASSERT_TRUE(waitUntilAreaChangesAndSettles(list, panel)) << "the browser opened";
            const auto allRows = screenArea(rows);
            ASSERT_EQ(run("xdotool mousemove " + at(448, 34) + " click 1 type --delay 40 Twin"), 0);
            ASSERT_TRUE(waitUntilAreaChangesAndSettles(rows, allRows)) << "the search found the presets";

            const int rowY = juce::roundToInt(96.4f + 27.2f * (float)c.row);
            ASSERT_TRUE(runWhileTheLoopTurns("xdotool mousemove " + at(c.x, rowY) +
                                             " click --repeat 2 --delay 80 1"));
            const auto values = settledValues({input, mix, autoGain});
            EXPECT_NEAR(values[1], c.mix / 100.0f, 1e-4f) << c.preset << " loaded";
            EXPECT_NEAR(values[0], c.input / 10.0f, 1e-4f) << c.preset << "'s Input";
            EXPECT_LT(values[2], 0.5f) << c.preset << "'s Auto Gain is off";

            // The next click reaches the panel again: the preset's name opens the list for the next case.
            ASSERT_EQ(run("xdotool mousemove 0 0"), 0);
        }

    // Once the double click is over, a double click on the Input knob where the row lay resets it.
    ASSERT_TRUE(runWhileTheLoopTurns("xdotool mousemove " + at(330, 178) + " click --repeat 2 --delay 80 1"));
    EXPECT_NEAR(settledValues({input})[0], 0.5f, 1e-4f) << "the knob's own double click";
}
