// A host that installs its X error handler over the module's while an editor is open, after the module put
// its own in for that editor's display. The host's handler either hands nothing on or hands on the errors of
// displays that are not its own. The module then stays loaded, and an editor opened later must still keep its
// display's errors (requests about a window the host destroyed) away from the host's handler.
// Before Xlib, whose macros would break it.
#include <gtest/gtest-spi.h>

#include "HostXWindow.h"
#include "ServerXRecord.h"
#include "SolkInstance.h"
#include "tests/support/QuietEditorSettings.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// What the handler the host installed over the module's has seen; the host's window's display is its own.
std::vector<Display*> reachedHost;
Display* hostsOwnDisplay = nullptr;
XErrorHandler replacedByHost = nullptr;

int keepsEveryError(Display* display, XErrorEvent*)
{
    reachedHost.push_back(display);
    return 0;
}

int handsOnOtherDisplaysErrors(Display* display, XErrorEvent* error)
{
    reachedHost.push_back(display);
    if (display != hostsOwnDisplay && replacedByHost != nullptr)
        return replacedByHost(display, error);
    return 0;
}

int timesReached(Display* display)
{
    return static_cast<int>(std::count(reachedHost.begin(), reachedHost.end(), display));
}

// A request about a window that does not exist, answered with an error on that display.
void provokeError(Display* display)
{
    XDestroyWindow(display, 0x1fffffff);
    XSync(display, False);
}

// An editor in a window of the host's, closed as the user closes the window: the window goes first. The
// editor's window, which the plug-in's display connection made, goes to `editorWindow`.
void openAndCloseWindowFirst(SolkInstance& solk, HostWindow& window, Window& editorWindow)
{
    const auto* gui = openEditorIn(window, solk);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(waiting::waitFor(
        "the editor's window inside the host's",
        [&] { return (editorWindow = onlyChildOf(window.display, window.window)) != 0; },
        [&](int ms) { solk.host.pump(ms); }));
    window.close();
    solk.host.pump(40);
    gui->hide(solk.plugin);
    gui->destroy(solk.plugin);
    solk.host.pump(40);
}
} // namespace

TEST(SolkClapXErrorChain, ALaterEditorsErrorsNeverReachAHandlerInstalledOverTheModules)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());

    const struct
    {
        const char* name;
        XErrorHandler hostHandler;
    } hosts[] = {{"hands nothing on", keepsEveryError},
                 {"hands other displays' errors on", handsOnOtherDisplaysErrors}};
    for (const auto& host : hosts)
    {
        SCOPED_TRACE(host.name);
        {
            // The framework's display closes with the last instance, under the host's handler.
            SolkInstance first;
            ASSERT_TRUE(first.ok());
            HostWindow window;
            const auto* gui = openEditorIn(window, first);
            ASSERT_NE(gui, nullptr);
            replacedByHost = XSetErrorHandler(host.hostHandler);
            gui->hide(first.plugin);
            gui->destroy(first.plugin);
            first.host.pump(40);
        }
        reachedHost.clear();
        {
            ServerXRecord sent{ServerXRecord::What::errorsSent};
            ASSERT_TRUE(sent.recording()) << "the X server records no errors (RECORD extension)";
            SolkInstance later;
            ASSERT_TRUE(later.ok());
            HostWindow window;
            hostsOwnDisplay = window.display;
            Window editorWindow = 0;
            for (int cycle = 0; cycle < 3; ++cycle)
            {
                HostWindow closedByUser;
                openAndCloseWindowFirst(later, closedByUser, editorWindow);
            }
            // The errors this test is about were provoked, and the module took them: the later checks find
            // none of them at the host's handler.
            EXPECT_TRUE(waiting::waitFor(
                "an X error in answer to the plug-in's requests about the editor's window the host destroyed",
                [&] { return sent.ofTheMakerOf(editorWindow) > 0; }, [&](int ms) { later.host.pump(ms); }));
            const auto* gui = openEditorIn(window, later);
            ASSERT_NE(gui, nullptr);

            // The host's own errors and another display's still go down the chain, each once.
            provokeError(window.display);
            EXPECT_EQ(timesReached(window.display), 1);
            Display* other = XOpenDisplay(nullptr);
            ASSERT_NE(other, nullptr);
            if (host.hostHandler == keepsEveryError)
                provokeError(other);
            else
                EXPECT_NONFATAL_FAILURE(provokeError(other), "X error reached the host");
            EXPECT_EQ(timesReached(other), 1);
            XCloseDisplay(other);
            reachedHost.erase(std::remove(reachedHost.begin(), reachedHost.end(), other), reachedHost.end());

            gui->hide(later.plugin);
            gui->destroy(later.plugin);
            later.host.pump(40);
        }
        XSetErrorHandler(replacedByHost);
        EXPECT_EQ(reachedHost, std::vector<Display*>{hostsOwnDisplay})
            << reachedHost.size() << " errors reached the host's handler";
    }
}
