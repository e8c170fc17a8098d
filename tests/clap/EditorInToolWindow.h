#pragma once

// SOLK's editor in the test host's window, a tool window over a main window of the host's as a DAW's plug-in
// window is, driven through the X server like a user. The host's one thread runs the plug-in's loop and,
// between its turns, whatever work of its own a test gives it.

// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include "HostXWindow.h"
#include "tests/support/EditorKeyboardFlows.h"

#include <functional>
#include <utility>
#include <vector>

class EditorInToolWindow : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_NE(parent.display, nullptr);
        ASSERT_TRUE(editorflows::becomesActive(mainWindow.window, runFor));
        ASSERT_TRUE(editorflows::startFrom({"", false, {}, {}}));
        ASSERT_TRUE(solk.ok());
        gui = openEditorIn(parent, solk);
        ASSERT_NE(gui, nullptr);
        parent.show();
        ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(parent.window, runFor));
        ASSERT_TRUE(editorflows::editorShows(driver(), false));
    }

    void TearDown() override
    {
        if (gui != nullptr)
            gui->destroy(solk.plugin);
        writeQuietEditorSettings();
    }

    editorflows::Driver driver() const
    {
        const auto [x, y] = parent.screenPosition();
        return {{{x, y}, parent.window}, runFor};
    }

    // The steps in the editor as it is, each once the one before has shown its effect.
    void steps(const std::vector<editorflows::Step>& steps)
    {
        auto onScreen = driver();
        editorflows::takeSteps(steps, onScreen);
    }

    // The plug-in's window is a tool window over the host's main window, filled before it is shown.
    HostWindow mainWindow;
    HostWindow parent{0, mainWindow.window, false};
    SolkInstance solk;
    const clapabi::PluginGui* gui = nullptr;
    // The host's thread: the plug-in's loop, and between its turns the host's own work.
    std::function<void()> hostWork = [] {};
    std::function<void(int)> runFor = [this](int ms)
    {
        for (int done = 0; done < ms; done += 20)
        {
            solk.host.pump(20);
            hostWork();
        }
    };
};
