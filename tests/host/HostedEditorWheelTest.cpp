// The mouse wheel over the editor's knobs, notch by notch through the X server (buttons 4 and 5), in the
// framework's VST3 hosting on a private X display with a window manager (with-x-display.sh).
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/QuietEditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
int run(const juce::String& command)
{
    return std::system(command.toRawUTF8());
}

// Knob centres in the editor at 100 %.
const juce::Point<int> ratioKnob{500, 143}, inputKnob{294, 182}, outputKnob{698, 182}, mixKnob{856, 253};

struct Notch
{
    bool up, fine; // fine: with Shift held
    const char* shows;
};

struct WheelCase
{
    const char* parameter;
    juce::Point<int> knob;
    float start; // normalised
    std::vector<Notch> notches;
};

// One notch over the knob; the parameter shows the text once the host has heard of the change (at most
// five seconds).
juce::String afterNotch(juce::AudioProcessorParameter& parameter, juce::Point<int> at, const Notch& notch)
{
    const juce::String button = notch.up ? "4" : "5";
    const juce::String click =
        notch.fine ? "keydown shift click " + button + " keyup shift" : "click " + button;
    if (run("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " " + click) != 0)
        return "(xdotool failed)";
    for (int tries = 0; tries < 100 && parameter.getCurrentValueAsText() != notch.shows; ++tries)
        HostedPlugin::pumpMessages(50);
    return parameter.getCurrentValueAsText();
}
} // namespace

// A stepped parameter moves one choice per notch each way and stays at its ends; continuous knobs move by the
// wheel's step (4 % of the range, with Shift a fifth of it) and leave a detent or an end with Shift too.
TEST(HostedEditorWheel, EveryNotchMovesASteppedKnobOneChoiceAndAContinuousKnobByTheWheelsStep)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(activeWithThePlugInsView(window))
        << "the host's window never became active with the plug-in's view in it";
    const auto origin = window.getScreenPosition();

    const WheelCase cases[] = {
        {"Ratio",
         ratioKnob,
         0.25f, // 4:1
         {{true, false, "8:1"},
          {true, false, "10:1"},
          {true, true, "SLAM"},
          {true, false, "SLAM"},
          {false, false, "10:1"},
          {false, false, "8:1"},
          {false, true, "4:1"},
          {false, false, "2:1"},
          {false, false, "2:1"},
          {true, false, "4:1"}}},
        {"Mix", mixKnob, 0.5f, {{true, false, "54 %"}, {false, false, "50 %"}, {false, true, "49 %"}}},
        {"Input", inputKnob, 0.5f, {{true, false, "5.4"}, {true, true, "5.5"}, {false, false, "5.1"}}},
        {"Output",
         outputKnob,
         0.5f,
         {{true, true, "+0.1 dB"},
          {false, true, "0.0 dB"},
          {false, true, "-0.1 dB"},
          {true, false, "+0.9 dB"}}},
    };
    for (const auto& c : cases)
    {
        auto* parameter = HostedPlugin::parameterNamed(*plugin, c.parameter);
        ASSERT_NE(parameter, nullptr);
        parameter->setValueNotifyingHost(c.start);
        HostedPlugin::pumpMessages(200);
        int notch = 0;
        for (const auto& n : c.notches)
            EXPECT_EQ(afterNotch(*parameter, origin + c.knob, n), juce::String(n.shows))
                << c.parameter << ": notch " << ++notch << (n.up ? " up" : " down")
                << (n.fine ? " with Shift" : "");
    }
}
