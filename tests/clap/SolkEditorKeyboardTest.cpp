// The editor in the test host's own X11 window on a private display (with-x-display.sh), typed into through
// the X server: every field that opens for typing takes the keys, whatever was open before.
#include "HostXWindow.h"
#include "tests/support/EditorKeyboardFlows.h"

namespace
{
class SolkClapEditorKeyboard : public testing::TestWithParam<editorflows::Flow>
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_NE(parent.display, nullptr);
        ASSERT_TRUE(editorflows::startFrom(GetParam()));
    }

    void TearDown() override { writeQuietEditorSettings(); }

    HostWindow parent;
};
} // namespace

TEST_P(SolkClapEditorKeyboard, EndsWithThePresetsItTyped)
{
    const auto& flow = GetParam();
    SCOPED_TRACE(flow.what);
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* gui = openEditorIn(parent, solk);
    ASSERT_NE(gui, nullptr);
    solk.host.pump(200);

    const auto runFor = [&solk](int ms) { solk.host.pump(ms); };
    ASSERT_TRUE(editorflows::giveKeyboardToPlugIn(parent.window, runFor));
    const auto [x, y] = parent.screenPosition();
    editorflows::run(flow, {{x, y}, runFor});
    editorflows::expectSaved(flow);
    gui->destroy(solk.plugin);
}

INSTANTIATE_TEST_SUITE_P(Flows, SolkClapEditorKeyboard, testing::ValuesIn(editorflows::flows()),
                         editorflows::flowName);
