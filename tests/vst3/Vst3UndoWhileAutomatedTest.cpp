// The user's edit in the editor and Ctrl+Z through the X server while the host plays automation on another
// parameter, a new value in every block's parameter changes: the edit is undone, and the values the host set
// never enter the undo history (the undo key stays faded while only the host changes values, and the plug-in
// never sends the automated parameter back). Runs on a private display with a window manager
// (with-x-display.sh).
// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include <gtest/gtest.h>

#include "HostRunLoop.h"
#include "HostedVst3.h"
#include "PlayingAutomation.h"
#include "Vst3HostTest.h"
#include "tests/support/EditorKeyboardFlows.h"
#include "tests/support/UndoKeysOnScreen.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>

namespace
{
using Steinberg::Vst::ParamID;

// The colour switch's H3 key, in the editor at its design size.
constexpr editorflows::Point kH3Key{144, 274};
constexpr double kH2 = 0.5, kH3 = 1.0; // the colour's normalised values

// The input level the plug-in's saved state holds (5 until something moves it); -1 when it holds none.
double inputInState(const std::vector<char>& saved)
{
    static const std::regex entry("id=\"input\" value=\"([-0-9.e]+)\"");
    std::cmatch found;
    const std::string text(saved.begin(), saved.end());
    return std::regex_search(text.c_str(), found, entry) ? std::atof(found[1].str().c_str()) : -1.0;
}

int run(const std::string& command)
{
    return std::system(command.c_str());
}

struct Transport
{
    const char* what;
    bool automated; // else the transport runs without automation
    friend void PrintTo(const Transport& transport, std::ostream* out) { *out << transport.what; }
};
} // namespace

class Vst3UndoWhileAutomated : public Vst3HostTest<testing::TestWithParam<Transport>>
{
};

TEST_P(Vst3UndoWhileAutomated, CtrlZUndoesTheUsersEdit)
{
    const auto& transport = GetParam();
    // Away from where the editor opens, so that no tooltip covers the keys.
    ASSERT_EQ(run("xdotool mousemove 1270 1015"), 0);
    HostedVst3 instance(builtModule(), &hostApplication);
    ASSERT_TRUE(instance.ok());
    const auto colour = static_cast<ParamID>(instance.parameterTitled(u"Colour"));
    const auto input = static_cast<ParamID>(instance.parameterTitled(u"Input"));
    ASSERT_EQ(instance.parameter(colour), kH2);

    HostRunLoop* runLoop = HostRunLoop::take();
    ASSERT_NE(runLoop, nullptr);
    ASSERT_TRUE(instance.openEditor(display, *runLoop));
    ASSERT_TRUE(instance.startAudio(48000.0, 256));
    PlayingAutomation playing(instance,
                              transport.automated ? std::optional<ParamID>(input) : std::optional<ParamID>());
    const auto runFor = [](int ms) { HostRunLoop::pumpAll(ms); };
    ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(instance.hostWindow(), runFor))
        << "the plug-in's window never got the keyboard";
    const auto [x, y] = instance.screenPosition();
    const auto keys = [x = x, y = y](const char* name) { return undokeys::onScreen(name, x, y); };

    // Long enough for the plug-in to have taken many of the host's values in.
    ASSERT_TRUE(HostRunLoop::pumpUntil([&] { return playing.blocksPlayed() >= 100; }))
        << "the host's blocks stopped";
    if (transport.automated)
        EXPECT_TRUE(HostRunLoop::pumpUntil(
            [&] { return std::abs(inputInState(instance.savedState()) - 5.0) > 0.01; }))
            << "the automation never reached the plug-in";
    undokeys::Lit shown;
    EXPECT_TRUE(HostRunLoop::pumpUntil(
        [&] { return (shown = keys("vst3_undo_keys_before_edit")) == undokeys::Lit{}; }))
        << "only the host set values, yet the keys show " << undokeys::describe(shown);

    ASSERT_EQ(run("xdotool mousemove " + std::to_string(x + kH3Key.x) + " " + std::to_string(y + kH3Key.y) +
                  " click 1"),
              0);
    ASSERT_TRUE(HostRunLoop::pumpUntil([&] { return instance.parameter(colour) == kH3; }))
        << "the click on H3 was lost";
    EXPECT_TRUE(HostRunLoop::pumpUntil(
        [&] {
            return (shown = keys("vst3_undo_keys_after_edit")) == undokeys::Lit{true, false};
        }))
        << undokeys::describe(shown);

    ASSERT_EQ(run("xdotool key ctrl+z"), 0);
    EXPECT_TRUE(HostRunLoop::pumpUntil([&] { return instance.parameter(colour) == kH2; }))
        << "Ctrl+Z did not undo the click while the host played " << playing.blocksPlayed() << " blocks";
    EXPECT_TRUE(HostRunLoop::pumpUntil(
        [&] {
            return (shown = keys("vst3_undo_keys_after_undo")) == undokeys::Lit{false, true};
        }))
        << "the undo history holds more than the user's edit: " << undokeys::describe(shown);

    playing.stop();
    EXPECT_FALSE(playing.failed());
    EXPECT_EQ(instance.handler.editsOf(input), 0) << "the plug-in sent the host's own values back to it";
    instance.stopAudio();
    instance.closeEditor(HostedVst3::EditorClosing::removedThenFrameCleared);
    runLoop->letGo();
}

INSTANTIATE_TEST_SUITE_P(Transports, Vst3UndoWhileAutomated,
                         testing::Values(Transport{"automation plays on Input", true},
                                         Transport{"no automation", false}),
                         [](const testing::TestParamInfo<Transport>& info)
                         { return info.param.automated ? "Automated" : "NotAutomated"; });
