// The dialogs that open in windows of their own (the file dialogs, the preset browser's rename and delete
// questions) are managed by the window manager, framed, and centred over the editor, every time they open.

// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include "EditorInToolWindow.h"
#include "tests/support/DialogPlacement.h"

namespace
{
using namespace editorflows;

constexpr int tries = 20;

class SolkClapDialogPlacement : public EditorInToolWindow
{
  protected:
    // The host's window away from the screen's edges and centre, so that neither a dialog in the screen's
    // corner nor one in its centre is over the editor by chance.
    void SetUp() override
    {
        EditorInToolWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        parent.moveTo(200, 560);
        // The window manager has moved the window once the editor's panel shows at its new place, looked up
        // again at every look: the window manager may place the frame more than once.
        ASSERT_TRUE(waiting::waitFor(
            "the editor's panel on screen at 200,560",
            [&]
            {
                const auto onScreen = driver();
                return onScreen.at.origin.y >= 560 && panelShows(editorPicture(onScreen));
            },
            runFor));
        ASSERT_TRUE(editorShows(driver(), false));
    }
};
} // namespace

TEST_F(SolkClapDialogPlacement, FileDialogsOpenFramedOverTheEditorEveryTime)
{
    EXPECT_EQ(framedOverTheEditor("Load preset file", openLoadFileDialog, driver(), tries), tries);
    EXPECT_EQ(framedOverTheEditor("Save preset file", openSaveFileDialog, driver(), tries), tries);
}

TEST_F(SolkClapDialogPlacement, BrowserQuestionsOpenFramedOverTheEditorEveryTime)
{
    steps(browserOnOneUserPreset("Placed"));
    EXPECT_EQ(framedOverTheEditor("Rename preset", openRenameQuestion, driver(), tries), tries);
    EXPECT_EQ(framedOverTheEditor("Delete preset", openDeleteQuestion, driver(), tries), tries);
}
