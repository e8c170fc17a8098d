// Editors that are open while the user does nothing cost the host nothing: no X request of the plug-in's
// display connection, counted by the X server itself (its RECORD extension), while they rest on screen, in
// an inactive window or in a hidden one, with their tooltips on as a user has them, also while a tip shows
// under a resting pointer and after a menu was open. Any request there is a blocking round trip on the
// host's GUI thread. The pointer is moved and clicked through the X server (xdotool).
#include "MainWindowTest.h"
#include "ServerXRecord.h"
#include "tests/support/ScreenPicture.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int editorCount = 3;

class SolkClapAtRest : public MainWindowTest<>
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        ASSERT_TRUE(requests.recording()) << "the X server records no requests (RECORD extension)";
        ASSERT_TRUE(editorflows::startFrom({"", false, {}, {}}));
        for (int i = 0; i < editorCount; ++i)
        {
            windows[i] = std::make_unique<HostWindow>(0, mainWindow.window, false);
            ASSERT_TRUE(solks[i].ok());
            guis[i] = openEditorIn(*windows[i], solks[i]);
            ASSERT_NE(guis[i], nullptr);
        }
    }

    void TearDown() override
    {
        for (int i = 0; i < editorCount; ++i)
            if (guis[i] != nullptr)
                guis[i]->destroy(solks[i].plugin);
        writeQuietEditorSettings();
    }

    // The requests the plug-ins' display connection has made so far; every editor's window is its.
    int requestsMade() { return requests.ofTheMakerOf(onlyChildOf(windows[0]->display, windows[0]->window)); }

    // How many requests the plug-ins make while the host runs its loop for that long.
    int requestsWhileRunning(int milliseconds)
    {
        const int before = requestsMade();
        runFor(milliseconds);
        return requestsMade() - before;
    }

    // The first window is shown and hidden again, the second stays inactive behind the third, which the user
    // works in.
    void showTheWindows()
    {
        for (auto& window : windows)
        {
            window->show();
            ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(window->window, runFor));
        }
        windows[0]->hide();
    }

    // The requests made in that many milliseconds once the editors have come to rest, as long as that takes
    // after what went before: once a stretch without one has passed that is longer than the 3 s for which the
    // framework keeps a window's paint image after its last paint (letting it go takes two requests).
    int requestsAtRestFor(int milliseconds)
    {
        int lastStretch = 0;
        EXPECT_TRUE(waiting::waitFor(
            "4 s in which the plug-ins make no X request",
            [&] { return (lastStretch = requestsWhileRunning(4000)) == 0; }, runFor,
            std::chrono::seconds(40)))
            << "; " << lastStretch << " requests in the last 4 s";
        return requestsWhileRunning(milliseconds);
    }

    // The pointer moved (and clicked) through the X server, in the window the user works in.
    void pointerTo(int x, int y, const std::string& then = {})
    {
        const auto [left, top] = windows[2]->screenPosition();
        const auto command =
            "xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) + then;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Pixels of the tooltip's warm paper in the editor the user works in.
    int tipPaper()
    {
        const auto [left, top] = windows[2]->screenPosition();
        const auto editor = screenPicture(left, top, 1000, 339);
        return pixelsNear(editor, 0, 0, editor.width, editor.height, {0xf3, 0xea, 0xd3}, 3);
    }

    ServerXRecord requests{ServerXRecord::What::requestsMade};
    std::array<std::unique_ptr<HostWindow>, editorCount> windows;
    std::array<SolkInstance, editorCount> solks;
    std::array<const clapabi::PluginGui*, editorCount> guis{};
    std::function<void(int)> runFor = [this](int ms) {
        pumpTogether({&solks[0].host, &solks[1].host, &solks[2].host}, ms);
    };
};
} // namespace

TEST_F(SolkClapAtRest, EditorsOnScreenInactiveOrHiddenMakeNoXRequest)
{
    showTheWindows();
    const int atRest = requestsAtRestFor(10000);
    EXPECT_EQ(atRest, 0) << "the plug-ins made " << atRest << " X requests in 10 s at rest";
}

// The pointer rests on the Input knob of the editor the user works in: its tip shows and costs nothing while
// it rests there. Then the main menu is opened and closed again (the desktop window for its rows' tips goes
// with it) and the pointer leaves the editor for the host's window around it, taking the tip with it.
TEST_F(SolkClapAtRest, ATipUnderARestingPointerAndAClosedMenuMakeNoXRequest)
{
    showTheWindows();
    pointerTo(295, 180);
    ASSERT_TRUE(waiting::waitFor(
        "the Input knob's tip", [&] { return tipPaper() > 1000; }, runFor));
    const int whileTheTipShows = requestsAtRestFor(5000);
    EXPECT_EQ(whileTheTipShows, 0) << "the plug-ins made " << whileTheTipShows
                                   << " X requests in 5 s while the tip showed";
    EXPECT_GT(tipPaper(), 1000) << "the tip still shows under the resting pointer";

    pointerTo(973, 19, " click 1"); // the menu key
    ASSERT_TRUE(waiting::waitFor(
        "the main menu", [] { return editorflows::windowOnScreen("menu"); }, runFor));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(waiting::waitFor(
        "the main menu closed with Escape", [] { return !editorflows::windowOnScreen("menu"); }, runFor));
    pointerTo(1050, 400); // the host's window, beside the editor
    EXPECT_TRUE(waiting::waitFor(
        "no tip once the pointer left the editor", [&] { return tipPaper() < 200; }, runFor));
    const int afterwards = requestsAtRestFor(5000);
    EXPECT_EQ(afterwards, 0) << "the plug-ins made " << afterwards
                             << " X requests in 5 s at rest after the tip and the menu";
}
