// What the host saves besides the parameters (the preset's name, the A/B slot, the UI size) marks the host's
// session as modified through the host's state extension, on the host's main thread: at once in a host that
// turns the plug-in's loop; in a host that does not, whose changes are made on the module's own loop, once
// the host calls back, or, when its request_callback does nothing, at its next call on its main thread.
// Opening, closing or fitting the editor to the size it has marks nothing. The editor is driven through the X
// server on a private display (with-x-display.sh).
#include "MainWindowTest.h"
#include "SolkInstance.h"
#include "tests/support/EditorPictures.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using editorflows::Point;

// Keys of the editor's top bar at 100 %, in its own pixels.
constexpr Point kNextPresetKey{435, 19}, kSlotBKey{881, 19}, kSlotAKey{851, 19};

void clickAt(const HostWindow& window, Point key)
{
    const auto [x, y] = window.screenPosition();
    const std::string command =
        "xdotool mousemove " + std::to_string(x + key.x) + " " + std::to_string(y + key.y) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

bool windowPainted(const HostWindow& window)
{
    const auto [x, y] = window.screenPosition();
    return topBarPainted("clap_dirty_editor_painted", x, y);
}

bool setEditorSize(SolkInstance& solk, const clapabi::PluginGui& gui, std::uint32_t width,
                   std::uint32_t height)
{
    return gui.adjustSize(solk.plugin, &width, &height) && gui.setSize(solk.plugin, width, height);
}

struct Host
{
    const char* what;
    const char* name;
    HostOffers offers;
    // Each turn of its loop the host reads a parameter's value on its main thread, as a host shows it.
    bool readsAValueEachTurn;
    friend void PrintTo(const Host& host, std::ostream* out) { *out << host.what; }
};

class SolkClapHostDirty : public MainWindowTest<testing::TestWithParam<Host>>
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        // Away from where the editor opens, so that no tooltip covers the keys.
        ASSERT_EQ(std::system("xdotool mousemove 1270 1015"), 0);
        offers = GetParam().offers;
    }

    // Turns the host's loop, as the host of this test does, until the state is reached.
    testing::AssertionResult hostUntil(SolkInstance& solk, const std::function<bool()>& done)
    {
        return waiting::waitFor("the state the test waits for", done, turnFor(solk), waiting::defaultBound,
                                20);
    }

    std::function<void(int)> turnFor(SolkInstance& solk) const
    {
        return [&solk, reads = GetParam().readsAValueEachTurn](int ms)
        {
            solk.host.pump(ms);
            if (reads)
                solk.value("Mix");
        };
    }

    // The editor opened in a new window of the host's, once it has painted; null when a step fails.
    const clapabi::PluginGui* openEditor(SolkInstance& solk)
    {
        window = std::make_unique<HostWindow>(0, mainWindow.window, false);
        const auto* gui = openEditorIn(*window, solk);
        if (gui == nullptr)
            return nullptr;
        window->show();
        return hostUntil(solk, [&] { return windowPainted(*window); }) ? gui : nullptr;
    }

    // The state a host saved with its session after the user had set the UI size to 75 %.
    std::vector<std::uint8_t> sessionAt75Percent()
    {
        SolkInstance solk(offers);
        const auto* gui = openEditor(solk);
        EXPECT_NE(gui, nullptr);
        if (gui == nullptr)
            return {};
        EXPECT_TRUE(setEditorSize(solk, *gui, 750, 254));
        EXPECT_TRUE(hostUntil(solk, [&] { return solk.host.markDirtyCalls > 0; }));
        gui->destroy(solk.plugin);
        return savedState(solk);
    }

    HostOffers offers;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_P(SolkClapHostDirty, OpeningAndClosingTheEditorAfterARestoreMarksNothing)
{
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> state;
        std::pair<std::uint32_t, std::uint32_t> otherSize; // a size the host then gives the editor
    } sessions[] = {
        {"a session saved without a UI size", savedState(SolkInstance(offers)), {750, 254}},
        {"a session saved at 75 %", sessionAt75Percent(), {1000, 339}},
    };
    for (const auto& session : sessions)
    {
        SCOPED_TRACE(session.what);
        SolkInstance solk(offers);
        ASSERT_TRUE(solk.ok());
        ASSERT_TRUE(loadState(solk, session.state));
        for (int opening = 0; opening < 2; ++opening)
        {
            const auto* gui = openEditor(solk);
            ASSERT_NE(gui, nullptr) << "the editor never painted";
            std::uint32_t width = 0, height = 0;
            ASSERT_TRUE(gui->getSize(solk.plugin, &width, &height));
            EXPECT_TRUE(setEditorSize(solk, *gui, width, height))
                << "the host fits the editor to its own size";
            ASSERT_TRUE(hostUntil(solk, [&] { return windowPainted(*window); }));
            if (opening == 0)
                gui->destroy(solk.plugin);
        }

        // A real change after all that is told once: nothing was told before it.
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        ASSERT_TRUE(setEditorSize(solk, *gui, session.otherSize.first, session.otherSize.second));
        EXPECT_TRUE(hostUntil(solk, [&] { return solk.host.markDirtyCalls > 0; }))
            << "the host never heard of the new size";
        EXPECT_EQ(solk.host.markDirtyCalls, 1) << "opening, closing or fitting the editor marked the session";
        EXPECT_EQ(solk.host.markDirtyCallsOffMainThread, 0);
        gui->destroy(solk.plugin);
    }
}

TEST_P(SolkClapHostDirty, ChangesOutsideTheParametersMarkTheSessionOnTheMainThread)
{
    SolkInstance solk(offers);
    ASSERT_TRUE(solk.ok());
    const auto* gui = openEditor(solk);
    ASSERT_NE(gui, nullptr) << "the editor never painted";
    const auto runFor = turnFor(solk);
    ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(window->window, runFor))
        << "the plug-in's window never got the keyboard";
    const std::string savedName = "Marked " + std::to_string(::getpid());
    const auto savedFile = editorflows::presetsFolder() / (savedName + ".solk");

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a UI size the host sets", [&] { EXPECT_TRUE(setEditorSize(solk, *gui, 1250, 500)); }},
        {"the UI size back", [&] { EXPECT_TRUE(setEditorSize(solk, *gui, 1000, 339)); }},
        {"the next preset's name", [&] { clickAt(*window, kNextPresetKey); }},
        {"slot B", [&] { clickAt(*window, kSlotBKey); }},
        {"slot A", [&] { clickAt(*window, kSlotAKey); }},
        {"the preset saved under a new name",
         [&]
         {
             const auto [x, y] = window->screenPosition();
             editorflows::run({"save as", false, editorflows::saveAs(savedName.c_str()), {}},
                              {{{x, y}, window->window}, runFor, {}});
             EXPECT_TRUE(hostUntil(solk, [&] { return std::filesystem::exists(savedFile); })) << savedFile;
         }},
    };
    for (const auto& c : changes)
    {
        const int before = solk.host.markDirtyCalls;
        c.change();
        EXPECT_TRUE(hostUntil(solk, [&] { return solk.host.markDirtyCalls > before; })) << c.what;
    }
    EXPECT_EQ(solk.host.markDirtyCallsOffMainThread, 0);
    std::filesystem::remove(savedFile);
    gui->destroy(solk.plugin);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SolkClapHostDirty,
    testing::Values(Host{"a host that turns the plug-in's loop with its timers and descriptors",
                         "TurnsTheLoop", HostOffers{}, false},
                    Host{"a host without timers or descriptors that answers request_callback",
                         "AnswersCallbacks", HostOffers{false, false, true, true, true}, false},
                    Host{"a host without timers or descriptors whose request_callback does nothing, and that "
                         "reads a parameter's value each turn",
                         "NeverCallsBack", HostOffers{false, false, true, true, false}, true}),
    [](const testing::TestParamInfo<Host>& info) { return std::string(info.param.name); });
