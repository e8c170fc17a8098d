// The editor in the test host's window while the host and the window manager move the X focus around it, as
// DAWs do: a host that answers the window manager late by giving the X focus to a focus proxy of its own
// (a GTK program's way, Ardour's), a host window deactivated and activated again, an editor reopened in a
// window the window manager leaves inactive, and two editors in one host window. Pointer and keys go through
// the X server (xdotool) on a private display (with-x-display.sh).
#include "MainWindowTest.h"
#include "HostFocusProxy.h"
#include "HostKeys.h"
#include "tests/support/AnotherProgram.h"
#include "tests/support/DialogFlows.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace editorflows;

// The colour keys CLEAN and H3 in the editor at 100 %; the colour is H2 (1) when the editor opens.
constexpr Point cleanKey{54, 274}, h3Key{144, 274};
constexpr double h2 = 1.0;

struct HostModel
{
    const char* what;
    bool focusProxy;
    friend void PrintTo(const HostModel& model, std::ostream* out) { *out << model.what; }
};

const HostModel hostModels[] = {
    {"the host leaves the X focus on its window", false},
    {"the host answers WM_TAKE_FOCUS late with its focus proxy", true},
};

std::string modelName(const testing::TestParamInfo<HostModel>& info)
{
    return info.param.focusProxy ? "focusProxy" : "hostWindow";
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string activate(Window window)
{
    return "xdotool windowactivate --sync " + std::to_string(window) + " >/dev/null 2>&1";
}

unsigned long focusWindow()
{
    return std::strtoul(outputOf("xdotool getwindowfocus -f 2>/dev/null").c_str(), nullptr, 10);
}

// Asks the window manager not to activate the window when it is next mapped (a zero user time), as it does
// not activate a DAW's plug-in window that is shown again.
void leaveInactiveWhenShown(Display* display, Window window)
{
    const long never = 0;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&never), 1);
    XSync(display, False);
}

// Asks the window manager to keep the window, already on screen, off the taskbar and the pager, as a DAW
// keeps its plug-in windows (Ardour's). When the window that has the X focus goes, the window manager then
// gives the focus to the host's main window rather than to this one.
testing::AssertionResult keepOffTheTaskbar(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
    return waiting::waitFor(
        "the window manager to keep the host's window off the taskbar",
        [&]
        {
            return outputOf("xprop -id " + std::to_string(window) + " _NET_WM_STATE 2>/dev/null")
                       .find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos;
        },
        waiting::sleepFor);
}

class SolkClapHostFocus : public MainWindowTest<testing::TestWithParam<HostModel>>
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        ASSERT_NE(parent.display, nullptr);
        ASSERT_TRUE(startFrom({"", false, {}, {}}));
        ASSERT_TRUE(solk.ok());
        if (GetParam().focusProxy)
            proxy = std::make_unique<HostFocusProxy>(parent.display, parent.window);
        gui = openEditorIn(parent, solk);
        ASSERT_NE(gui, nullptr);
        parent.show();
        ASSERT_TRUE(plugInTakesTheKeyboard(parent.window, runFor))
            << "the plug-in's window never got the keyboard";
    }

    void TearDown() override
    {
        if (gui != nullptr)
            gui->destroy(solk.plugin);
        writeQuietEditorSettings();
    }

    Driver driver() const
    {
        const auto [x, y] = parent.screenPosition();
        return {{{x, y}, parent.window}, runFor};
    }

    // Steps from wherever the test has brought the editor (an overlay may be open), each waited for.
    void steps(const std::vector<Step>& steps)
    {
        auto onScreen = driver();
        editorflows::takeSteps(steps, onScreen);
    }

    // Runs the host's loop until the condition holds, for at most 5 s; whether it came to hold.
    bool waitUntil(const std::function<bool()>& condition)
    {
        for (int attempt = 0; attempt < 50 && !condition(); ++attempt)
            runFor(100);
        return condition();
    }

    bool colourBecomes(double value)
    {
        return waitUntil([&] { return solk.value("Colour") == value; });
    }

    // The host's main window becomes the active one, and the user works there for a second.
    testing::AssertionResult deactivate()
    {
        if (!run(activate(mainWindow.window)) || !becomesActive(mainWindow.window, runFor))
            return testing::AssertionFailure() << "the host's main window never became active";
        runFor(1000);
        return testing::AssertionSuccess();
    }

    // The plug-in's window is activated again; the plug-in must take the keyboard with no click.
    testing::AssertionResult reactivate()
    {
        if (!run(activate(parent.window)))
            return testing::AssertionFailure() << "xdotool could not activate the plug-in's window";
        if (!plugInTakesTheKeyboard(parent.window, runFor))
            return testing::AssertionFailure() << "the plug-in's window did not get the keyboard back";
        return testing::AssertionSuccess();
    }

    // The window keeps the X focus for the whole time, looked at every tenth of a second while the host's
    // loop turns.
    testing::AssertionResult keepsTheKeyboard(Window window, int ms)
    {
        for (int looked = 0; looked <= ms; looked += 100)
        {
            if (focusWindow() != window)
                return testing::AssertionFailure() << "the window lost the X focus after " << looked
                                                   << " ms; " << whereTheKeyboardIs(parent.window);
            runFor(100);
        }
        return testing::AssertionSuccess();
    }

    // The plug-in's window is a tool window over the host's main window, filled before it is shown.
    HostWindow parent{0, mainWindow.window, false};
    std::unique_ptr<HostFocusProxy> proxy;
    SolkInstance solk;
    const clapabi::PluginGui* gui = nullptr;
    // The host's thread: the plug-in's loop, and between its turns the host's own window's events.
    std::function<void(int)> runFor = [this](int ms)
    {
        for (int done = 0; done < ms; done += 5)
        {
            solk.host.pump(5);
            if (proxy != nullptr)
                proxy->handleEvents();
        }
    };
};
} // namespace

TEST_P(SolkClapHostFocus, EveryClickInTheEditorGivesItTheKeys)
{
    SCOPED_TRACE(GetParam().what);
    for (int round = 0; round < 4; ++round)
    {
        const bool clean = round % 2 == 0;
        steps({click(clean ? cleanKey : h3Key)});
        ASSERT_TRUE(colourBecomes(clean ? 0.0 : 2.0)) << "round " << round << ": the click set no colour";
        steps({keys("ctrl+z")});
        EXPECT_TRUE(colourBecomes(h2)) << "round " << round << ": Ctrl+Z after the click undid nothing";
    }
    Flow flow{"SAVE AS clicks", false, {}, {}};
    for (const auto* name : {"Clicked One", "Clicked Two", "Clicked Three", "Clicked Four"})
    {
        flow.steps = flow.steps + saveAs(name);
        flow.saved.push_back({name});
    }
    // The tag box closes when it loses the focus.
    flow.steps = flow.steps +
                 std::vector<Step>{click(at::saveAsKey), click(at::plateAddTag), type("warm,bright"),
                                   click(at::plateName)} +
                 renamed("Clicked Tags");
    flow.saved.push_back({"Clicked Tags", {{"presetTags", "warm, bright"}}});
    editorflows::run(flow, driver());
    expectSaved(flow);
    if (proxy != nullptr)
    {
        EXPECT_GT(proxy->focusTaken, 0) << "the host never moved the X focus to its proxy";
        EXPECT_EQ(proxy->keysReceived, 0) << "keys typed after a click in the editor reached the host";
    }
}

TEST_P(SolkClapHostFocus, AReactivatedWindowGivesTheKeysBackToTheEditor)
{
    SCOPED_TRACE(GetParam().what);
    Flow flow{"Escape closes the browser after the window was activated again", false, {}, {}};
    for (const auto& [name, punch] :
         {std::pair{"Reactivated Once", "70"}, std::pair{"Reactivated Twice", "30"}})
    {
        steps({click(at::presetName)});
        ASSERT_TRUE(deactivate());
        ASSERT_TRUE(reactivate()) << name;
        steps(std::vector<Step>{keys("Escape"), ctrlClick(at::punchKnob), type(punch), keys("Return")} +
              saveAs(name));
        flow.saved.push_back({name, {{"punch", punch}}});
    }
    expectSaved(flow);
}

// A DAW closes its plug-in window and shows it again later, with the same editor or a new one; the window
// manager leaves it inactive until the user activates it, seconds later.
TEST_P(SolkClapHostFocus, AReopenedWindowTakesTheKeysOnlyOnceActivated)
{
    SCOPED_TRACE(GetParam().what);
    for (const bool newEditor : {false, true})
    {
        SCOPED_TRACE(newEditor ? "a new editor" : "the same editor shown again");
        steps({ctrlClick(at::punchKnob), type("70"), keys("Return")});
        ASSERT_TRUE(waitUntil([&] { return std::abs(solk.value("Punch") - 70.0) < 0.01; }));
        parent.hide();
        if (newEditor)
        {
            gui->destroy(solk.plugin);
            gui = openEditorIn(parent, solk);
            ASSERT_NE(gui, nullptr);
        }
        ASSERT_TRUE(deactivate());
        leaveInactiveWhenShown(parent.display, parent.window);
        parent.show();

        // Longer than a window manager takes to activate a new window: the host's keys stay the host's.
        runFor(4500);
        EXPECT_EQ(focusWindow(), mainWindow.window) << "the inactive window took the keyboard";

        ASSERT_TRUE(reactivate());
        steps({keys("ctrl+z")});
        EXPECT_TRUE(waitUntil([&] { return std::abs(solk.value("Punch") - 50.0) < 0.01; }))
            << "Ctrl+Z undid nothing";
    }
}

// A file dialog or a question of the editor's is a window of its own. Once it has closed, the window manager
// gives the X focus to the host's main window (the plug-in's window is kept off the taskbar). The editor
// takes the keys back with no click, and none reach the host.
TEST_P(SolkClapHostFocus, AClosedDialogGivesTheKeysBackToTheEditor)
{
    SCOPED_TRACE(GetParam().what);
    ASSERT_TRUE(keepOffTheTaskbar(parent.display, parent.window));
    HostKeys hostKeys;
    hostKeys.watch(mainWindow.window);
    hostKeys.watch(parent.window);
    struct Closing
    {
        const char* what;
        std::vector<Step> steps;
    };
    const Closing closings[] = {
        {"the load dialog closed with Escape",
         loadFileDialog() + std::vector<Step>{keys("Escape"), windowGone("Load preset file")}},
        {"the save dialog closed with Escape",
         saveFileDialog() + std::vector<Step>{keys("Escape"), windowGone("Save preset file")}},
        {"the save dialog closed with Return",
         saveFileDialog() +
             std::vector<Step>{unseen(type("Exported")), keys("Return"), windowGone("Save preset file")}},
        {"the delete question answered with its key",
         saveAs("Doomed") + deleteQuestionFor("Doomed") +
             std::vector<Step>{windowClick("Delete preset", at::deleteButton), keys("Escape")}},
        {"the delete question closed with Escape",
         saveAs("Spared") + deleteQuestionFor("Spared") +
             std::vector<Step>{closes("Delete preset", keys("Escape")), keys("Escape")}},
    };
    // The file dialogs open in the presets folder once it exists.
    ASSERT_NO_FATAL_FAILURE(steps(saveAs("Before Dialogs")));
    for (const auto& closing : closings)
    {
        SCOPED_TRACE(closing.what);
        ASSERT_NO_FATAL_FAILURE(steps({click(cleanKey)}));
        ASSERT_TRUE(colourBecomes(0.0)) << "the click set no colour";
        ASSERT_NO_FATAL_FAILURE(steps(closing.steps + std::vector<Step>{keys("ctrl+z")}));
        EXPECT_TRUE(colourBecomes(h2)) << "Ctrl+Z after the dialog undid nothing";
        EXPECT_EQ(hostKeys.received(), 0) << "keys reached the host's windows";
        if (proxy != nullptr)
            EXPECT_EQ(proxy->keysReceived, 0) << "keys reached the host's focus proxy";
    }
}

// Just after a dialog of the editor's has closed (and the keys have gone back to the editor, or are on their
// way), the user switches to another program's window, through the window manager as a click or Alt+Tab
// does. That window keeps the X focus, and a Ctrl+Z typed there is the other program's: it undoes nothing in
// the editor. Once the plug-in's window is activated again, the keys are the editor's.
TEST_P(SolkClapHostFocus, AnotherProgramSwitchedToAfterADialogKeepsTheKeys)
{
    SCOPED_TRACE(GetParam().what);
    ASSERT_TRUE(keepOffTheTaskbar(parent.display, parent.window));
    AnotherProgram other("Another program", runFor);
    ASSERT_TRUE(other.started());
    // The window manager made the new program's window the active one.
    ASSERT_TRUE(reactivate());

    auto deleteAnswered = [](const char* name)
    {
        auto answer = windowClick("Delete preset", at::deleteButton);
        answer.effect = Step::Effect::windowClosed;
        return saveAs(name) + deleteQuestionFor(name) + std::vector<Step>{answer};
    };
    const std::vector<Step> loadDialogClosed =
        loadFileDialog() + std::vector<Step>{keys("Escape"), windowClosed("Load preset file")};
    struct Switch
    {
        const char* what;
        std::vector<Step> closing;
        int afterMs;            // from the dialog's window gone to the other program's activation
        std::vector<Step> rest; // back in the editor: what is left open after the dialog
    };
    const Switch switches[] = {
        {"the load dialog closed with Escape, the other program activated 50 ms later",
         loadDialogClosed,
         50,
         {}},
        {"the load dialog closed with Escape, the other program activated 300 ms later",
         loadDialogClosed,
         300,
         {}},
        {"the delete question answered with its key, the other program activated 50 ms later",
         deleteAnswered("Doomed Early"),
         50,
         {keys("Escape")}},
        {"the delete question answered with its key, the other program activated 300 ms later",
         deleteAnswered("Doomed Late"),
         300,
         {keys("Escape")}},
    };
    // The file dialogs open in the presets folder once it exists.
    ASSERT_NO_FATAL_FAILURE(steps(saveAs("Before Switches")));
    for (const auto& switched : switches)
    {
        SCOPED_TRACE(switched.what);
        ASSERT_NO_FATAL_FAILURE(steps({click(cleanKey)}));
        ASSERT_TRUE(colourBecomes(0.0)) << "the click set no colour";
        const auto keysBefore = other.keys().size();
        ASSERT_NO_FATAL_FAILURE(steps(switched.closing));
        runFor(switched.afterMs);
        ASSERT_TRUE(run(activate(other.window()))) << "xdotool could not activate the other program's window";

        EXPECT_TRUE(keepsTheKeyboard(other.window(), 3000)) << "the other program's window lost the keyboard";
        ASSERT_TRUE(run("xdotool key ctrl+z"));
        const auto typedThere = waiting::waitFor(
            "the other program to get the Ctrl+Z typed into its window",
            [&] { return other.keys().size() > keysBefore; }, runFor, std::chrono::seconds(5));
        EXPECT_TRUE(typedThere);
        if (typedThere)
            EXPECT_EQ(other.keys().back(), "ctrl+z");
        EXPECT_EQ(solk.value("Colour"), 0.0) << "the Ctrl+Z typed in the other program undid in the editor";

        // The editor took the keys: the next switch is tried from there.
        if (!typedThere)
        {
            ASSERT_NO_FATAL_FAILURE(steps(switched.rest));
            continue;
        }
        ASSERT_TRUE(reactivate());
        ASSERT_NO_FATAL_FAILURE(steps(switched.rest + std::vector<Step>{keys("ctrl+z")}));
        EXPECT_TRUE(colourBecomes(h2)) << "Ctrl+Z in the editor's window activated again undid nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(HostModels, SolkClapHostFocus, testing::ValuesIn(hostModels), modelName);

namespace
{
// Records each time the X focus comes into one of the watched windows, on a display connection of its own.
class FocusArrivals
{
  public:
    FocusArrivals() : display(XOpenDisplay(nullptr)) {}
    ~FocusArrivals()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    FocusArrivals(const FocusArrivals&) = delete;
    FocusArrivals& operator=(const FocusArrivals&) = delete;

    void watch(Window window)
    {
        XSelectInput(display, window, FocusChangeMask);
        XSync(display, False);
    }

    // The watched windows the focus came into so far, in order.
    std::vector<Window> take()
    {
        while (XPending(display) > 0)
        {
            XEvent event{};
            XNextEvent(display, &event);
            const auto& focus = event.xfocus;
            if (event.type == FocusIn && focus.mode == NotifyNormal &&
                (focus.detail == NotifyAncestor || focus.detail == NotifyNonlinear ||
                 focus.detail == NotifyInferior))
                seen.push_back(focus.window);
        }
        return seen;
    }

  private:
    Display* display;
    std::vector<Window> seen;
};

// Two instances whose editors sit in two frames of one host window, above each other, as a host shows a
// rack of plug-ins.
class SolkClapTwoEditors : public MainWindowTest<>
{
  protected:
    static constexpr int frameHeight = 360;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        ASSERT_NE(host.display, nullptr);
        ASSERT_TRUE(startFrom({"", false, {}, {}}));
        ASSERT_TRUE(upper.ok() && lower.ok());
        XResizeWindow(host.display, host.window, 1100, 2 * frameHeight);
        for (int i = 0; i < 2; ++i)
        {
            frames[i] = XCreateSimpleWindow(host.display, host.window, 0, i * frameHeight, 1000, frameHeight,
                                            0, 0, 0);
            XMapWindow(host.display, frames[i]);
        }
        XSync(host.display, False);
        guis[0] = openEditorInFrame(frames[0], upper);
        guis[1] = openEditorInFrame(frames[1], lower);
        ASSERT_NE(guis[0], nullptr);
        ASSERT_NE(guis[1], nullptr);
        for (const auto frame : frames)
            arrivals.watch(onlyChildOf(host.display, frame));
    }

    void TearDown() override
    {
        if (guis[0] != nullptr)
            guis[0]->destroy(upper.plugin);
        if (guis[1] != nullptr)
            guis[1]->destroy(lower.plugin);
        writeQuietEditorSettings();
    }

    const clapabi::PluginGui* openEditorInFrame(Window frame, SolkInstance& solk)
    {
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        clapabi::Window window{};
        window.api = clapabi::windowApiX11;
        window.x11 = frame;
        if (gui == nullptr || !gui->create(solk.plugin, clapabi::windowApiX11, false) ||
            !gui->setParent(solk.plugin, &window) || !gui->show(solk.plugin))
            return nullptr;
        runFor(100);
        return gui;
    }

    Driver driverFor(int frame) const
    {
        const auto [x, y] = host.screenPosition();
        return {{{x, y + frame * frameHeight}, host.window}, runFor};
    }

    void steps(int frame, const std::vector<Step>& steps)
    {
        auto onScreen = driverFor(frame);
        editorflows::takeSteps(steps, onScreen);
    }

    HostWindow host{0, mainWindow.window, false};
    Window frames[2]{};
    SolkInstance upper, lower;
    const clapabi::PluginGui* guis[2]{};
    FocusArrivals arrivals;
    std::function<void(int)> runFor = [this](int ms) { pumpTogether({&upper.host, &lower.host}, ms); };
};
} // namespace

TEST_F(SolkClapTwoEditors, TheKeyboardMovesOncePerShowAndGoesWhereTheUserClicks)
{
    host.show();
    ASSERT_TRUE(plugInTakesTheKeyboard(host.window, runFor)) << "neither editor got the keyboard";
    // As long as an editor's first watch for the keyboard lasts.
    runFor(4000);
    const auto shown = arrivals.take();
    EXPECT_LE(shown.size(), 2u) << "the X focus moved between the editors " << shown.size() << " times";

    steps(1, {ctrlClick(at::punchKnob), type("70"), keys("Return")});
    steps(0, {ctrlClick(at::mixKnob), type("30"), keys("Return")});
    EXPECT_NEAR(lower.value("Punch"), 70.0, 0.01);
    EXPECT_NEAR(upper.value("Punch"), 50.0, 0.01);
    EXPECT_NEAR(upper.value("Mix"), 30.0, 0.01);
    EXPECT_NEAR(lower.value("Mix"), 100.0, 0.01);
}
