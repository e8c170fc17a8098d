// FIFOs where the VST3 module opens files by name: a font in ~/.fonts (the first paint reads every font
// folder), a preset in the Presets folder (the browser lists it), the settings file, the log and the
// desktop's list of user folders (read wherever the framework looks up the configuration folder). The module
// must open none of them, so the editor opens and paints as usual and the host exits. The host_fifos entry
// runs this in a process and home folder of its own: the font folders are read once per process.
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/EditorKeyboardFlows.h"
#include "support/FifoWatchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
std::filesystem::path home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString();
}

std::vector<std::filesystem::path> fifosWhereFilesAreOpened()
{
    const auto solk = home() / ".config" / "Orbel DSP" / "SOLK";
    return {home() / ".fonts" / "fifo.ttf", solk / "Presets" / "fifo.solk", solk / "settings.xml",
            solk / "logs" / "solk.log", home() / ".config" / "user-dirs.dirs"};
}

// Rows and columns of the picture in which every pixel is black, as an editor that never painted shows.
juce::String blackLines(const juce::Image& picture)
{
    juce::String found;
    const auto black = [&](int x, int y) { return picture.getPixelAt(x, y).getBrightness() < 0.01f; };
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        bool all = true;
        for (int x = 0; x < picture.getWidth() && all; ++x)
            all = black(x, y);
        found << (all ? "row " + juce::String(y) + " " : "");
    }
    for (int x = 0; x < picture.getWidth(); ++x)
    {
        bool all = true;
        for (int y = 0; y < picture.getHeight() && all; ++y)
            all = black(x, y);
        found << (all ? "column " + juce::String(x) + " " : "");
    }
    return found;
}

juce::Image screenshotOfEditor(juce::Component& window)
{
    const auto file = juce::File(SOLK_RENDER_DIR).getChildFile("hosted_vst3_editor_beside_fifos.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const auto area = window.getScreenBounds();
    const auto command = "import -window root -crop " + juce::String(area.getWidth()) + "x" +
                         juce::String(area.getHeight()) + "+" + juce::String(area.getX()) + "+" +
                         juce::String(area.getY()) + " " + file.getFullPathName().quoted();
    if (std::system(command.toRawUTF8()) != 0)
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}
} // namespace

TEST(HostedFifos, TheEditorOpensAndPaintsAndNoneOfThemIsOpened)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    FifoWatchdog fifos(fifosWhereFilesAreOpened(), std::chrono::seconds(60));
    ASSERT_TRUE(fifos.made());
    {
        auto plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
        HostWindow window(plugin->createEditorIfNeeded());
        ASSERT_NE(window.getPeer(), nullptr);

        juce::Image picture;
        const auto deadline = juce::Time::getMillisecondCounter() + 90000u;
        while ((picture.isNull() || blackLines(picture).isNotEmpty()) &&
               juce::Time::getMillisecondCounter() < deadline)
        {
            HostedPlugin::pumpMessages(200);
            picture = screenshotOfEditor(window);
        }
        ASSERT_FALSE(picture.isNull()) << "a screenshot of the editor";
        EXPECT_EQ(blackLines(picture), "") << "the editor painted within 90 s";

        // The settings file cannot be read, so the quick start shows: Escape closes it, and the preset name
        // opens the browser, which lists the Presets folder.
        const auto runFor = [](int ms) { HostedPlugin::pumpMessages(ms); };
        const auto origin = window.getScreenPosition();
        const auto hostWindow = (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle();
        editorflows::Driver driver{{{origin.x, origin.y}, hostWindow}, runFor};
        ASSERT_TRUE(editorflows::editorShows(driver, true));
        ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(hostWindow, runFor));
        editorflows::takeSteps({editorflows::keys("Escape"), editorflows::click(editorflows::at::presetName)},
                               driver);

        fifos.settled();
        EXPECT_FALSE(fifos.hadToRelease()) << "the host waited 60 s or more in opening a FIFO";
    }
    HostedPlugin::pumpMessages(200);
    // Nothing replaced or removed any of them: the setting written at the quick start's first showing waits
    // in memory rather than take the settings file's FIFO's place.
    for (const auto& fifo : fifosWhereFilesAreOpened())
        EXPECT_TRUE(fifos.isFifo(fifo)) << fifo;
}
