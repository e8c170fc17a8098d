// FIFOs where the CLAP module opens files by name: a font in ~/.fonts (the first paint reads every font
// folder), a preset in the Presets folder (the browser lists it), the settings file, the log and the
// desktop's list of user folders (read wherever the framework looks up the configuration folder). The
// module must open none of them, so the editor opens and paints as usual and the host exits. The clap_fifos
// entry runs this in a process and home folder of its own: the font folders are read once per process.
#include "HostXWindow.h"
#include "SolkInstance.h"
#include "tests/support/EditorKeyboardFlows.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/ScreenPicture.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
namespace fs = std::filesystem;

fs::path home()
{
    return std::getenv("HOME");
}

fs::path solkFolder()
{
    return home() / ".config" / "Orbel DSP" / "SOLK";
}

std::vector<fs::path> fifosWhereFilesAreOpened()
{
    return {home() / ".fonts" / "fifo.ttf", solkFolder() / "Presets" / "fifo.solk",
            solkFolder() / "settings.xml", solkFolder() / "logs" / "solk.log",
            home() / ".config" / "user-dirs.dirs"};
}
} // namespace

TEST(SolkClapFifos, TheEditorOpensAndPaintsAndNoneOfThemIsOpened)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    const std::array<std::uint8_t, 3> magenta{255, 0, 255};
    FifoWatchdog fifos(fifosWhereFilesAreOpened(), std::chrono::seconds(60));
    ASSERT_TRUE(fifos.made());
    {
        HostWindow host(0xff00ff);
        ASSERT_NE(host.display, nullptr);
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        const auto* gui = openEditorIn(host, solk);
        ASSERT_NE(gui, nullptr);

        Picture picture;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while ((picture.width == 0 || !unpaintedLines(picture, magenta).empty()) &&
               std::chrono::steady_clock::now() < deadline)
        {
            solk.host.pump(200);
            const auto [x, y] = host.screenPosition();
            picture = screenshotOf("clap_editor_beside_fifos", x, y, 1000, 339);
        }
        ASSERT_EQ(picture.width, 1000) << "a screenshot of the editor";
        EXPECT_EQ(unpaintedLines(picture, magenta), "") << "the editor painted within 90 s";

        // The settings file cannot be read, so the quick start shows: Escape closes it, and the preset name
        // opens the browser, which lists the Presets folder.
        const auto runFor = [&solk](int ms) { solk.host.pump(ms); };
        const auto [x, y] = host.screenPosition();
        editorflows::Driver driver{{{x, y}, host.window}, runFor};
        ASSERT_TRUE(editorflows::editorShows(driver, true));
        ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(host.window, runFor));
        editorflows::takeSteps({editorflows::keys("Escape"), editorflows::click(editorflows::at::presetName)},
                               driver);
        keepForALook(editorflows::editorPicture(driver), "clap_browser_beside_fifos");

        fifos.settled();
        EXPECT_FALSE(fifos.hadToRelease()) << "the host waited 60 s or more in opening a FIFO";
        gui->destroy(solk.plugin);
        EXPECT_TRUE(waiting::waitFor(
            "the editor's window gone from the host's", [&] { return host.children() == 0; }, runFor));
    }
    // Nothing replaced or removed any of them: the setting written at the quick start's first showing waits
    // in memory rather than take the settings file's FIFO's place.
    for (const auto& fifo : fifosWhereFilesAreOpened())
        EXPECT_TRUE(fifos.isFifo(fifo)) << fifo;
}
