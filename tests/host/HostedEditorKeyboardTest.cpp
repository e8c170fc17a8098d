// The editor in the framework's VST3 hosting on a private X display (with-x-display.sh), typed into through
// the X server: every field that opens for typing takes the keys, whatever was open before.
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/EditorKeyboardFlows.h"

#include <gtest/gtest.h>

namespace
{
class HostedEditorKeyboard : public testing::TestWithParam<editorflows::Flow>
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(editorflows::startFrom(GetParam()));
        plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
    }

    void TearDown() override { writeQuietEditorSettings(); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P(HostedEditorKeyboard, EndsWithThePresetsItTyped)
{
    const auto& flow = GetParam();
    SCOPED_TRACE(flow.what);
    HostWindow window(plugin->createEditorIfNeeded());
    window.leaveKeyboardToPlugIn();
    HostedPlugin::pumpMessages(500);

    const auto runFor = [](int ms) { HostedPlugin::pumpMessages(ms); };
    ASSERT_TRUE(editorflows::giveKeyboardToPlugIn(
        (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle(), runFor));
    const auto origin = window.getScreenPosition();
    editorflows::run(flow, {{origin.x, origin.y}, runFor});
    editorflows::expectSaved(flow);
}

// Named so that the host_editor entry (HostedEditor*) runs them.
INSTANTIATE_TEST_SUITE_P(HostedEditorFlows, HostedEditorKeyboard, testing::ValuesIn(editorflows::flows()),
                         editorflows::flowName);
