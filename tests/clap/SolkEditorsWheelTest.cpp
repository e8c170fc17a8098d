// The mouse wheel over either of two open editors, whichever of them the user clicked last, as a DAW shows
// the plug-ins of two tracks at once: in two host windows, in two frames of one host window, and in two host
// windows of which the one clicked lay over the other until the host moved it away. The X server sends the
// wheel (buttons 4 and 5) to the window under the pointer. Pointer, clicks and notches go through the X
// server (xdotool) on a private display (with-x-display.sh); the knob's value is read through the host.
#include "MainWindowTest.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace
{
using editorflows::Point;

// In the editor at 100 %: the Ratio knob's centre, and a spot of the panel where no control is.
constexpr Point ratioKnob{500, 143}, emptySpot{620, 320};

enum class Layout
{
    twoWindows,             // two host windows, one above the other
    twoFrames,              // one host window with a frame for each editor, one above the other
    clickedWindowMovedAway, // the second host window lies over the first when clicked, then moves off it
};

struct LayoutCase
{
    const char* what;
    Layout layout;
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }
};

const LayoutCase layouts[] = {
    {"two host windows", Layout::twoWindows},
    {"two frames in one host window", Layout::twoFrames},
    {"the host window clicked lay over the other and was moved away", Layout::clickedWindowMovedAway},
};

std::string layoutName(const testing::TestParamInfo<LayoutCase>& info)
{
    switch (info.param.layout)
    {
    case Layout::twoWindows:
        return "twoWindows";
    case Layout::twoFrames:
        return "twoFrames";
    case Layout::clickedWindowMovedAway:
        return "clickedWindowMovedAway";
    }
    return "unknown";
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

class SolkClapEditorsWheel : public MainWindowTest<testing::TestWithParam<LayoutCase>>
{
  protected:
    static constexpr int frameHeight = 360, lowerWindowTop = 520;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        ASSERT_TRUE(editorflows::startFrom({"", false, {}, {}}));
        ASSERT_TRUE(solks[0].ok() && solks[1].ok());
        if (GetParam().layout == Layout::twoFrames)
            makeFramesInOneWindow();
        else
            for (int i = 0; i < 2; ++i)
            {
                windows[i] = std::make_unique<HostWindow>(0, mainWindow.window, false);
                ASSERT_NE(windows[i]->display, nullptr);
                parents[i] = windows[i]->window;
            }
        for (int i = 0; i < 2; ++i)
        {
            guis[i] = openEditorIn(parents[i], solks[i]);
            ASSERT_NE(guis[i], nullptr) << "editor " << i + 1 << " did not open";
        }
        for (const auto& window : windows)
            if (window != nullptr)
            {
                window->show();
                ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(window->window, runFor));
            }
        if (GetParam().layout != Layout::twoFrames)
        {
            ASSERT_TRUE(moveWindow(0, 0));
            ASSERT_TRUE(moveWindow(1, GetParam().layout == Layout::twoWindows ? lowerWindowTop : 0));
        }
    }

    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
            if (guis[i] != nullptr)
                guis[i]->destroy(solks[i].plugin);
        writeQuietEditorSettings();
    }

    void makeFramesInOneWindow()
    {
        windows[0] = std::make_unique<HostWindow>(0, mainWindow.window, false);
        auto& host = *windows[0];
        ASSERT_NE(host.display, nullptr);
        XResizeWindow(host.display, host.window, 1100, 2 * frameHeight);
        for (int i = 0; i < 2; ++i)
        {
            parents[i] = XCreateSimpleWindow(host.display, host.window, 0, i * frameHeight, 1000, frameHeight,
                                             0, 0, 0);
            XMapWindow(host.display, parents[i]);
        }
        XSync(host.display, False);
    }

    const clapabi::PluginGui* openEditorIn(Window parent, SolkInstance& solk)
    {
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        clapabi::Window window{};
        window.api = clapabi::windowApiX11;
        window.x11 = parent;
        if (gui == nullptr || !gui->create(solk.plugin, clapabi::windowApiX11, false) ||
            !gui->setParent(solk.plugin, &window) || !gui->show(solk.plugin))
            return nullptr;
        runFor(100);
        return gui;
    }

    Display* display() const { return windows[0]->display; }
    Window editorWindow(int editor) const { return onlyChildOf(display(), parents[editor]); }

    // The editor's top left corner on the screen.
    Point editorOrigin(int editor) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display(), editorWindow(editor), DefaultRootWindow(display()), 0, 0, &x, &y,
                              &child);
        return {x, y};
    }

    // The host moves its window, as the user drags it by its title bar, to the left edge at that height; the
    // window manager puts it there in its own time.
    testing::AssertionResult moveWindow(int window, int top)
    {
        windows[window]->moveTo(0, top);
        return waiting::waitFor(
            "the window manager to move host window " + std::to_string(window + 1) + " to the top " +
                std::to_string(top),
            [&]
            {
                const auto [x, y] = windows[window]->screenPosition();
                return x >= 0 && x < 20 && y >= top && y < top + 40;
            },
            runFor);
    }

    // Whether the X focus is in the editor's window, where a click in it puts the keyboard.
    bool hasTheKeyboard(int editor) const
    {
        const auto focus =
            std::strtoul(editorflows::outputOf("xdotool getwindowfocus -f 2>/dev/null").c_str(), nullptr, 10);
        const auto window = editorWindow(editor);
        if (focus == window)
            return true;
        for (const auto inside : editorflows::windowsInside(window))
            if (inside == focus)
                return true;
        return false;
    }

    // The user clicks a spot of the editor's panel where no control is; the editor takes the keyboard.
    void clickEmptySpotIn(int editor)
    {
        const auto origin = editorOrigin(editor);
        const auto command = "xdotool mousemove " + std::to_string(origin.x + emptySpot.x) + " " +
                             std::to_string(origin.y + emptySpot.y) + " click 1";
        ASSERT_TRUE(run(command)) << command;
        ASSERT_TRUE(waiting::waitFor(
            "editor " + std::to_string(editor + 1) + " to take the keyboard after the click",
            [&] { return hasTheKeyboard(editor); }, runFor));
    }

    // One notch of the wheel (up or down) with the pointer on the editor's Ratio knob: that knob moves a
    // choice that way, within five seconds, and the other editor's stays where it was.
    testing::AssertionResult notchMovesOnlyItsKnob(int editor, bool up, int clickedLast)
    {
        const auto before = std::array{solks[0].value("Ratio"), solks[1].value("Ratio")};
        const auto texts = std::array{solks[0].currentText("Ratio"), solks[1].currentText("Ratio")};
        const auto origin = editorOrigin(editor);
        const auto command = "xdotool mousemove " + std::to_string(origin.x + ratioKnob.x) + " " +
                             std::to_string(origin.y + ratioKnob.y) + " click " + (up ? "4" : "5");
        if (!run(command))
            return testing::AssertionFailure() << command << " failed";
        const auto movedThatWay = [&]
        {
            const auto now = solks[editor].value("Ratio");
            return up ? now > before[editor] : now < before[editor];
        };
        waiting::waitFor("the knob to move", movedThatWay, runFor, std::chrono::seconds(5));
        const int other = 1 - editor;
        if (movedThatWay() && solks[other].value("Ratio") == before[other])
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "a notch " << (up ? "up" : "down") << " over the Ratio knob of editor " << editor + 1
               << ", editor " << clickedLast + 1 << " clicked last: editor " << editor + 1 << "'s Ratio went "
               << texts[editor] << " -> " << solks[editor].currentText("Ratio") << ", editor " << other + 1
               << "'s " << texts[other] << " -> " << solks[other].currentText("Ratio");
    }

    std::array<std::unique_ptr<HostWindow>, 2> windows;
    std::array<Window, 2> parents{};
    std::array<SolkInstance, 2> solks;
    std::array<const clapabi::PluginGui*, 2> guis{};
    std::function<void(int)> runFor = [this](int ms) { pumpTogether({&solks[0].host, &solks[1].host}, ms); };
};
} // namespace

// Editor 2 is clicked, then editor 1: after each click a notch up and one down over the other editor's Ratio
// knob, then over the clicked one's, move that knob and no other.
TEST_P(SolkClapEditorsWheel, TheWheelMovesTheKnobUnderThePointerWhicheverEditorWasClickedLast)
{
    SCOPED_TRACE(GetParam().what);
    for (const int clicked : {1, 0})
    {
        ASSERT_NO_FATAL_FAILURE(clickEmptySpotIn(clicked));
        if (GetParam().layout == Layout::clickedWindowMovedAway && clicked == 1)
            ASSERT_TRUE(moveWindow(1, lowerWindowTop));
        for (const int editor : {1 - clicked, clicked})
            for (const bool up : {true, false})
                EXPECT_TRUE(notchMovesOnlyItsKnob(editor, up, clicked));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SolkClapEditorsWheel, testing::ValuesIn(layouts), layoutName);
