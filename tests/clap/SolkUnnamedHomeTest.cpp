// A home folder whose name is not UTF-8 ($HOME holds the byte 0x80), with the CLAP module in the project's
// own host on a private X display (with-x-display.sh), driven through the X server: the quick start of a
// first start, SAVE AS and "Open presets folder" each end as the user sees them, nothing is made or written
// anywhere, the host goes on, and standard error says why once.
#include "HostXWindow.h"
#include "tests/support/EditorKeyboardFlows.h"
#include "tests/support/HomeNotUtf8.h"

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace
{
// The update check of a first start goes to a proxy that refuses at once: no test reaches the network.
class NoNetwork
{
  public:
    NoNetwork()
    {
        for (const char* variable : {"https_proxy", "HTTPS_PROXY"})
            setenv(variable, "http://127.0.0.1:9", 1);
    }
    ~NoNetwork()
    {
        for (const char* variable : {"https_proxy", "HTTPS_PROXY"})
            unsetenv(variable);
    }
};
} // namespace

TEST(SolkClapUnnamedHome, NothingIsWrittenAnywhereAndTheUserIsToldWhy)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    HostWindow mainWindow;
    ASSERT_NE(mainWindow.display, nullptr);
    ASSERT_TRUE(editorflows::becomesActive(mainWindow.window, [](int ms) { ::usleep(ms * 1000); }));
    HostWindow parent(0, mainWindow.window);
    ASSERT_NE(parent.display, nullptr);

    const NoNetwork noNetwork;
    const HomeNotUtf8 unnamed;
    ASSERT_FALSE(unnamed.parent.empty());
    const auto before = disksituations::contents(unnamed.parent);
    StandardErrorCapture standardError;
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        parent.hide();
        const auto* gui = openEditorIn(parent, solk);
        ASSERT_NE(gui, nullptr);
        parent.show();
        const auto runFor = [&solk](int ms) { solk.host.pump(ms); };
        ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(parent.window, runFor))
            << "the plug-in's window never got the keyboard";

        using namespace editorflows;
        // The settings live in memory: the quick start of a first start shows, once.
        const Flow flow{"a home whose name is not UTF-8",
                        true,
                        std::vector<Step>{keys("Escape")} + saveAs("Kept") + alertClosedWithReturn() +
                            std::vector<Step>{keys("Escape")} + mainMenuRow("Down Down Down Down Return") +
                            alertClosedWithReturn(),
                        {}};
        const auto [x, y] = parent.screenPosition();
        editorflows::run(flow, {{x, y}, runFor, [] { return std::nullopt; }});
        gui->destroy(solk.plugin);
        solk.host.pump(200);
    }
    const auto printed = standardError.text();
    EXPECT_EQ(disksituations::differences(before, disksituations::contents(unnamed.parent)), "");

    const auto why =
        "cannot be named, since the home folder's name (" + unnamed.shownHome() + ") is not UTF-8";
    EXPECT_EQ(occurrences(printed, "SOLK: the folder of settings, presets and log " + why +
                                       ": settings are kept in memory and nothing is written to disk; log "
                                       "lines follow here\n"),
              1)
        << printed;
    // The log writes a backslash as two.
    auto loggedWhy = why;
    loggedWhy.replace(loggedWhy.find("\\x80"), 4, "\\\\x80");
    EXPECT_EQ(occurrences(printed, "Preset not saved: \"Kept\" (the presets folder " + loggedWhy + ")"), 1)
        << printed;
    EXPECT_EQ(occurrences(printed, "Folder not opened: "), 1) << printed;
}
