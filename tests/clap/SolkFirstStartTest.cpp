// The first start in a host that creates editors and destroys them again before the user opens one, as
// Ardour does twice at a session's load to learn whether the plug-in has an editor. On a private display
// with a window manager (with-x-display.sh).
#include "HostXWindow.h"
#include "tests/support/ScreenPicture.h"
#include "SolkInstance.h"
#include "tests/support/QuietEditorSettings.h"

#include <cstdlib>
#include <string>

namespace
{
// Pixels of the quick start's orange START key (its middle, around the text) in a screenshot of the editor at
// 100 %: some 1300 where the quick start shows, next to none on the bare panel.
int startKeyPixels(const Picture& picture)
{
    int count = 0;
    for (int y = 300; y < 318; ++y)
        for (int x = 885; x < 960; ++x)
        {
            const auto pixel = picture.at(x, y);
            count +=
                std::abs(pixel[0] - 232) <= 4 && std::abs(pixel[1] - 98) <= 4 && std::abs(pixel[2] - 44) <= 4;
        }
    return count;
}

Picture screenshotOfEditor(const HostWindow& host, const std::string& name)
{
    const auto [x, y] = host.screenPosition();
    return screenshotOf(name, x, y, 1000, 339);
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

    host.show();
    solk.host.pump(1000);
    const auto first = screenshotOfEditor(host, "clap_first_start");
    ASSERT_EQ(first.width, 1000);
    EXPECT_GT(startKeyPixels(first), 600) << "the quick start shows in the first editor on screen";
    EXPECT_EQ(quickStartRecord(), "0") << "once the editor was on screen";
    gui->destroy(solk.plugin);
    solk.host.pump(200);

    ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
    ASSERT_TRUE(gui->setParent(solk.plugin, &window));
    ASSERT_TRUE(gui->show(solk.plugin));
    solk.host.pump(1000);
    const auto second = screenshotOfEditor(host, "clap_second_start");
    ASSERT_EQ(second.width, 1000);
    EXPECT_LT(startKeyPixels(second), 50) << "the quick start does not show again";
    gui->destroy(solk.plugin);
}
