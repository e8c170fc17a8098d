#pragma once

// A test on a private display with a window manager (with-x-display.sh) whose host has made its main window
// and the window manager has made it active, as a DAW's main window is before the user opens a plug-in's
// window over it; the editor's settings quiet. Base is testing::Test or a parameterised test.

#include "HostXWindow.h"
#include "tests/support/EditorKeyboardFlows.h"
#include "tests/support/QuietEditorSettings.h"

#include <cstdlib>

template <typename Base = testing::Test> class MainWindowTest : public Base
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(writeQuietEditorSettings());
        ASSERT_NE(mainWindow.display, nullptr);
        ASSERT_TRUE(editorflows::becomesActive(mainWindow.window, waiting::sleepFor));
    }

    // Whether SetUp got the test ready to run.
    bool ready() const { return !this->IsSkipped() && !this->HasFatalFailure(); }

    HostWindow mainWindow;
};
