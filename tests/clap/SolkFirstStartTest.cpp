// The first start in a host that creates editors and destroys them again before the user opens one, as
// Ardour does twice at a session's load to learn whether the plug-in has an editor. On a private display
// with a window manager (with-x-display.sh).
#include "HostXWindow.h"
#include "SolkInstance.h"
#include "tests/support/EditorPictures.h"
#include "tests/support/QuietEditorSettings.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/WaitFor.h"

#include <cstdlib>
#include <string>

namespace
{
Picture editorOnScreen(const HostWindow& host)
{
    const auto [x, y] = host.screenPosition();
    return screenPicture(x, y, 1000, 339);
}
} // namespace

TEST(SolkClapFirstStart, TheQuickStartShowsInTheFirstEditorOnScreenAndOnlyThenCountsAsSeen)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    const FirstStartHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(std::system("xdotool mousemove 0 0"), 0); // the pointer away from the editor's keys
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
    ASSERT_NE(gui, nullptr);

    for (int probe = 0; probe < 2; ++probe)
    {
        ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
        solk.host.pump(200);
        gui->destroy(solk.plugin);
        solk.host.pump(200);
    }
    EXPECT_EQ(quickStartRecord(), "") << "after editors that were never given a window";

    // A host may also give the editor a window before it maps that window.
    HostWindow host(0, 0, false);
    ASSERT_NE(host.display, nullptr);
    const auto window = host.clapWindow();
    ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
    ASSERT_TRUE(gui->setParent(solk.plugin, &window));
    ASSERT_TRUE(gui->show(solk.plugin));
    solk.host.pump(500);
    EXPECT_EQ(quickStartRecord(), "") << "while the host's window is not mapped";

    const auto runFor = [&solk](int ms) { solk.host.pump(ms); };
    host.show();
    Picture first;
    EXPECT_TRUE(waiting::waitFor(
        "the quick start to show in the first editor on screen",
        [&] { return quickStartShows(first = editorOnScreen(host)); }, runFor));
    keepForALook(first, "clap_first_start");
    EXPECT_TRUE(waiting::waitFor(
        "the settings file to count the quick start as seen", [] { return quickStartRecord() == "0"; },
        runFor));
    gui->destroy(solk.plugin);
    solk.host.pump(200);

    ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
    ASSERT_TRUE(gui->setParent(solk.plugin, &window));
    ASSERT_TRUE(gui->show(solk.plugin));
    // The second editor is on screen once its panel shows; by the time its picture holds still, its first
    // turns of the loop have passed, in which a due quick start opens.
    EXPECT_TRUE(waiting::waitFor(
        "the second editor's panel on screen", [&] { return panelShows(editorOnScreen(host)); }, runFor));
    Picture second;
    EXPECT_TRUE(holdsStill([&] { return editorOnScreen(host); }, runFor, "the second editor", &second));
    keepForALook(second, "clap_second_start");
    EXPECT_TRUE(panelShows(second)) << "the quick start does not show again";
    EXPECT_LT(startKeyPixels(second), 50) << "the quick start does not show again";
    gui->destroy(solk.plugin);
}
