// The editor in the test host's own X11 window on a private display (with-x-display.sh), typed into through
// the X server: every field that opens for typing takes the keys, whatever was open before. The host's
// window is a tool window over a main window of the host's, as a DAW's plug-in window is, and the X focus is
// left to the window manager and the plug-in.
#include "HostXWindow.h"
// After the test framework, which Xlib's macros (None) would break.
#include "HostKeys.h"
#include "tests/support/DialogFlows.h"

#include <memory>

namespace
{
class SolkClapEditorKeyboard : public testing::TestWithParam<editorflows::Flow>
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        if (editorflows::needsMount(GetParam()) && !disksituations::canMount())
            GTEST_SKIP() << disksituations::whyNoMount();
        ASSERT_NE(mainWindow.display, nullptr);
        ASSERT_TRUE(editorflows::becomesActive(mainWindow.window, waiting::sleepFor));
        parent = std::make_unique<HostWindow>(0, mainWindow.window);
        ASSERT_NE(parent->display, nullptr);
        hostKeys.watch(mainWindow.window);
        hostKeys.watch(parent->window);
        ASSERT_TRUE(editorflows::startFrom(GetParam()));
    }

    void TearDown() override { writeQuietEditorSettings(); }

    HostWindow mainWindow;
    std::unique_ptr<HostWindow> parent;
    HostKeys hostKeys;
};
} // namespace

TEST_P(SolkClapEditorKeyboard, EndsWithThePresetsItTyped)
{
    const auto& flow = GetParam();
    SCOPED_TRACE(flow.what);
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    parent->hide();
    const auto* gui = openEditorIn(*parent, solk);
    ASSERT_NE(gui, nullptr);
    parent->show();

    const auto runFor = [&solk](int ms) { solk.host.pump(ms); };
    ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(parent->window, runFor))
        << "the plug-in's window never got the keyboard";
    const auto reopen = [&]() -> std::optional<editorflows::Placed>
    {
        gui->destroy(solk.plugin);
        parent->hide();
        if (openEditorIn(*parent, solk) == nullptr)
            return std::nullopt;
        parent->show();
        const auto keyboard = editorflows::plugInTakesTheKeyboard(parent->window, runFor);
        EXPECT_TRUE(keyboard);
        if (!keyboard)
            return std::nullopt;
        const auto [x, y] = parent->screenPosition();
        return editorflows::Placed{{x, y}, parent->window};
    };
    const auto [x, y] = parent->screenPosition();
    editorflows::run(
        flow, {{{x, y}, parent->window}, runFor, reopen, true, [this] { return hostKeys.received(); }});
    editorflows::expectSaved(flow);
    gui->destroy(solk.plugin);
}

INSTANTIATE_TEST_SUITE_P(Flows, SolkClapEditorKeyboard, testing::ValuesIn(editorflows::flows()),
                         editorflows::flowName);
INSTANTIATE_TEST_SUITE_P(Dialogs, SolkClapEditorKeyboard, testing::ValuesIn(editorflows::dialogFlows()),
                         editorflows::flowName);
