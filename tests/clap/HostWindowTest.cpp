// The tests' host makes each of its windows on a connection of its own, so a window made just after another
// closed gets the closed one's id. A busy window manager lets go of the closed window late and then puts the
// window of that id back where it had the closed one, at its size; the next window must keep its own.
#include "HostXWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

TEST(SolkClapHostWindow, ANewWindowKeepsItsSizeWhenTheWindowManagerLetsGoOfTheLastOneLate)
{
    const char* windowManagerPid = std::getenv("SOLK_WINDOW_MANAGER_PID");
    if (std::getenv("DISPLAY") == nullptr || windowManagerPid == nullptr)
        GTEST_SKIP() << "needs an X display with its window manager (with-x-display.sh)";
    const auto windowManager = static_cast<pid_t>(std::atoi(windowManagerPid));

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
    ASSERT_EQ(kill(windowManager, SIGSTOP), 0);
    std::thread goOn(
        [windowManager]
        {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            kill(windowManager, SIGCONT);
        });
    first.reset();
    HostWindow second(0xff00ff);
    goOn.join();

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
