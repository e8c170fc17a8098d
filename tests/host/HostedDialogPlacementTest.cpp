// The dialogs that open in windows of their own (the file dialogs, the preset browser's rename and delete
// questions) are managed by the window manager, framed, and centred over the editor, every time they open:
// the editor in the framework's VST3 hosting on a private X display (with-x-display.sh), in a tool window
// over a main window of the host's.
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/DialogPlacement.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorflows;

constexpr int tries = 20;

// Named so that the host_editor entry (HostedEditor*) runs it.
class HostedEditorDialogPlacement : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(startFrom({"", false, {}, {}}));
        plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
        mainWindow.setSize(1100, 450);
        mainWindow.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        mainWindow.setVisible(true);
        window = std::make_unique<HostWindow>(plugin->createEditorIfNeeded(), &mainWindow);
        window->leaveKeyboardToPlugIn();
        // Away from the screen's edges and centre, so that neither a dialog in the screen's corner nor one in
        // its centre is over the editor by chance.
        window->setTopLeftPosition(200, 560);
        ASSERT_TRUE(plugInTakesTheKeyboard((unsigned long)(juce::pointer_sized_uint)window->getWindowHandle(),
                                           runFor))
            << "the plug-in's window never got the keyboard";
    }

    void TearDown() override
    {
        window.reset();
        writeQuietEditorSettings();
    }

    Driver driver() const
    {
        const auto origin = window->getScreenPosition();
        return {{{origin.x, origin.y}, (unsigned long)(juce::pointer_sized_uint)window->getWindowHandle()},
                runFor};
    }

    const std::function<void(int)> runFor = [](int ms) { HostedPlugin::pumpMessages(ms); };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Component mainWindow;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F(HostedEditorDialogPlacement, FileDialogsOpenFramedOverTheEditorEveryTime)
{
    EXPECT_EQ(framedOverTheEditor("Load preset file", openLoadFileDialog, driver(), tries), tries);
    EXPECT_EQ(framedOverTheEditor("Save preset file", openSaveFileDialog, driver(), tries), tries);
}

TEST_F(HostedEditorDialogPlacement, BrowserQuestionsOpenFramedOverTheEditorEveryTime)
{
    run({"", false, browserOnOneUserPreset("Placed"), {}}, driver());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(framedOverTheEditor("Rename preset", openRenameQuestion, driver(), tries), tries);
    EXPECT_EQ(framedOverTheEditor("Delete preset", openDeleteQuestion, driver(), tries), tries);
}
