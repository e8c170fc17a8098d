// The tests' host makes each of its windows on a connection of its own, so a window made just after another
// closed gets the closed one's id. A busy window manager lets go of the closed window late and then puts the
// window of that id back where it had the closed one, at its size; the next window must keep its own.
#include "HeldWindowManager.h"
#include "HostXWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <sys/resource.h>

namespace
{
// The window manager's pid, which with-x-display.sh gives; 0 without one.
pid_t windowManagerOfTheDisplay()
{
    const char* pid = std::getenv("SOLK_WINDOW_MANAGER_PID");
    return std::getenv("DISPLAY") != nullptr && pid != nullptr ? static_cast<pid_t>(std::atoi(pid)) : 0;
}
} // namespace

TEST(SolkClapHostWindow, ANewWindowKeepsItsSizeWhenTheWindowManagerLetsGoOfTheLastOneLate)
{
    const auto windowManager = windowManagerOfTheDisplay();
    if (windowManager == 0)
        GTEST_SKIP() << "needs an X display with its window manager (with-x-display.sh)";

    auto first = std::make_unique<HostWindow>(0xff00ff);
    ASSERT_NE(first->display, nullptr);
    ASSERT_TRUE(waiting::waitFor(
        "the window manager to manage the first window",
        [&] { return windowManagerLists(first->display, first->window); }, waiting::sleepFor));
    XResizeWindow(first->display, first->window, 900, 400);
    XSync(first->display, False);
    ASSERT_TRUE(waiting::waitFor(
        "the first window at 900 x 400",
        [&] {
            return windowSize(first->display, first->window) == std::array<std::uint32_t, 2>{900, 400};
        },
        waiting::sleepFor));
    const auto firstId = first->window;

    // The window manager is held while the first window closes and the next one comes, and goes on a second
    // later: it gets to the closed window only then, as a busy one does.
    HeldWindowManager held(windowManager, std::chrono::seconds(1));
    ASSERT_TRUE(held.isHeld());
    first.reset();
    HostWindow second(0xff00ff);
    held.waitForTheMomentToPass();

    ASSERT_NE(second.display, nullptr);
    EXPECT_EQ(second.window, firstId)
        << "the next window no longer gets the closed one's id; this shows nothing";
    EXPECT_TRUE(waiting::waitFor(
        "the window manager to manage the next window",
        [&] { return windowManagerLists(second.display, second.window); }, waiting::sleepFor));
    EXPECT_TRUE(waiting::waitFor(
        "the next window at its own 1100 x 450",
        [&] {
            return windowSize(second.display, second.window) == std::array<std::uint32_t, 2>{1100, 450};
        },
        waiting::sleepFor, std::chrono::milliseconds(5000)))
        << "it is " << windowSize(second.display, second.window)[0] << " x "
        << windowSize(second.display, second.window)[1];
}

// A test that dies while it holds the window manager (here a copy of this process that aborts) leaves it
// going on for the tests after it on the display. The hold is long enough to see the window manager held
// once the copy has died.
TEST(SolkClapHostWindow, TheWindowManagerGoesOnWhenATestThatHoldsItDies)
{
    const auto windowManager = windowManagerOfTheDisplay();
    if (windowManager == 0)
        GTEST_SKIP() << "needs an X display with its window manager (with-x-display.sh)";

    const pid_t test = ::fork();
    if (test == 0)
    {
        const rlimit noCoreFile{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCoreFile);
        HeldWindowManager held(windowManager, std::chrono::seconds(3));
        std::abort();
    }
    ASSERT_GT(test, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "the test's copy did not abort";
    EXPECT_TRUE(isStopped(windowManager)) << "the window manager was not held when the copy died";

    const auto goesOn = waiting::waitFor(
        "the window manager to go on after the test that held it died",
        [&] { return !isStopped(windowManager); }, waiting::sleepFor, std::chrono::milliseconds(10000));
    ::kill(windowManager, SIGCONT); // whatever came of it, for the tests after this one
    EXPECT_TRUE(goesOn);
}
