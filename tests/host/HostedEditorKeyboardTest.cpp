// The editor in the framework's VST3 hosting on a private X display (with-x-display.sh), typed into through
// the X server: every field that opens for typing takes the keys, whatever was open before. The host's
// window is a tool window over a main window of the host's, as a DAW's plug-in window is, and the X focus is
// left to the window manager and the plug-in.
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/DialogFlows.h"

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
        if (editorflows::needsMount(GetParam()) && !disksituations::canMount())
            GTEST_SKIP() << disksituations::whyNoMount();
        ASSERT_TRUE(editorflows::startFrom(GetParam()));
        plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
        mainWindow.addKeyListener(&keysInHost);
        mainWindow.setSize(1100, 450);
        mainWindow.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        mainWindow.setVisible(true);
    }

    void TearDown() override { writeQuietEditorSettings(); }

    // The editor in a new host window, once the plug-in has taken the keyboard there; null when it never did.
    std::unique_ptr<HostWindow> openEditor()
    {
        auto window = std::make_unique<HostWindow>(plugin->createEditorIfNeeded(), &mainWindow);
        window->leaveKeyboardToPlugIn();
        window->addKeyListener(&keysInHost);
        const auto keyboard = editorflows::plugInTakesTheKeyboard(placeOf(*window).hostWindow, runFor);
        EXPECT_TRUE(keyboard);
        if (!keyboard)
            return nullptr;
        return window;
    }

    static editorflows::Placed placeOf(const HostWindow& window)
    {
        const auto origin = window.getScreenPosition();
        return {{origin.x, origin.y}, (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle()};
    }

    const std::function<void(int)> runFor = [](int ms) { HostedPlugin::pumpMessages(ms); };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    KeysInHost keysInHost;
    juce::Component mainWindow;
};
} // namespace

TEST_P(HostedEditorKeyboard, EndsWithThePresetsItTyped)
{
    const auto& flow = GetParam();
    SCOPED_TRACE(flow.what);
    auto window = openEditor();
    ASSERT_NE(window, nullptr) << "the plug-in's window never got the keyboard";
    const auto reopen = [&]() -> std::optional<editorflows::Placed>
    {
        window.reset();
        window = openEditor();
        if (window == nullptr)
            return std::nullopt;
        return placeOf(*window);
    };
    editorflows::run(flow, {placeOf(*window), runFor, reopen, true, [this] { return keysInHost.received; }});
    editorflows::expectSaved(flow);
}

// Named so that the host_editor entry (HostedEditor*) runs them.
INSTANTIATE_TEST_SUITE_P(HostedEditorFlows, HostedEditorKeyboard, testing::ValuesIn(editorflows::flows()),
                         editorflows::flowName);
INSTANTIATE_TEST_SUITE_P(HostedEditorDialogs, HostedEditorKeyboard,
                         testing::ValuesIn(editorflows::dialogFlows()), editorflows::flowName);
