// What the host saves besides the parameters (the preset's name, the A/B slot, the UI size) marks the host's
// session as modified through the host's state extension, on the host's main thread. The editor is driven
// through the X server on a private display (with-x-display.sh).
#include "HostXWindow.h"
#include "SolkInstance.h"
#include "tests/support/QuietEditorSettings.h"
#include "tests/support/WaitFor.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct Point
{
    int x, y;
};

// Keys of the editor's top bar at 100 %, in its own pixels.
constexpr Point kNextPresetKey{435, 19}, kSlotBKey{881, 19}, kSlotAKey{851, 19};

void clickAt(const HostWindow& window, Point key)
{
    const auto [x, y] = window.screenPosition();
    const std::string command =
        "xdotool mousemove " + std::to_string(x + key.x) + " " + std::to_string(y + key.y) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Turns the host's loop until mark_dirty was called more often than before, within a generous bound.
int markDirtyCallsAfter(SolkInstance& solk, int before)
{
    EXPECT_TRUE(waiting::waitFor(
        "mark_dirty", [&] { return solk.host.markDirtyCalls > before; },
        [&](int ms) { solk.host.pump(ms); }));
    return solk.host.markDirtyCalls;
}

} // namespace

TEST(SolkClapHostDirty, ChangesOutsideTheParametersMarkTheHostsSessionModified)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    HostWindow window;
    ASSERT_NE(window.display, nullptr);
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto stateBefore = savedState(solk);
    const auto* gui = openEditorIn(window, solk);
    ASSERT_NE(gui, nullptr);

    // Opening the editor and loading the host's own state change nothing the user made.
    solk.host.pump(500);
    ASSERT_TRUE(loadState(solk, stateBefore));
    solk.host.pump(500);
    EXPECT_EQ(solk.host.markDirtyCalls, 0);

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the next preset's name", [&] { clickAt(window, kNextPresetKey); }},
        {"slot B", [&] { clickAt(window, kSlotBKey); }},
        {"slot A", [&] { clickAt(window, kSlotAKey); }},
        {"a UI size the host sets",
         [&]
         {
             std::uint32_t width = 1250, height = 500;
             ASSERT_TRUE(gui->adjustSize(solk.plugin, &width, &height));
             ASSERT_TRUE(gui->setSize(solk.plugin, width, height));
         }},
    };
    for (const auto& c : changes)
    {
        const int before = solk.host.markDirtyCalls;
        c.change();
        EXPECT_GT(markDirtyCallsAfter(solk, before), before) << c.what;
    }
    EXPECT_EQ(solk.host.markDirtyCallsOffMainThread, 0);
    gui->destroy(solk.plugin);
}
