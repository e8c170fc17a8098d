#pragma once

// A test of the built module in the project's VST3 host on a private display with a window manager
// (with-x-display.sh): the display open, the module loaded, the editor's settings quiet. Base is
// testing::Test or a parameterised test.
// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include <gtest/gtest.h>

#include "HostedVst3.h"
#include "Vst3Module.h"
#include "tests/support/QuietEditorSettings.h"

#include <cstdlib>

template <typename Base = testing::Test> class Vst3HostTest : public Base
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(writeQuietEditorSettings());
        ASSERT_NE(display, nullptr);
        ASSERT_NE(builtModule().factory(), nullptr) << SOLK_VST3_PATH;
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // Whether SetUp got the test ready to run.
    bool ready() const { return !this->IsSkipped() && !this->HasFatalFailure(); }

    Display* display = XOpenDisplay(nullptr);
    HostApplication hostApplication;
};
