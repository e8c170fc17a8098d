// The product editor as a VST3 host shows it: in a window of the host's, on a private X display
// (with-x-display.sh). Sizes, the host's resize limits, the listen modes on close, real pointer and key
// events, and screenshots.
#include "host/HostNativeWindow.h"
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "services/SettingsFormat.h"
#include "support/EditorKeyboardFlows.h"
#include "support/HostileXml.h"
#include "support/QuietEditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File renderFolder()
{
    juce::File folder(SOLK_RENDER_DIR);
    folder.createDirectory();
    return folder;
}

int run(const juce::String& command)
{
    return std::system(command.toRawUTF8());
}

void clickAt(juce::Point<int> screenPosition)
{
    ASSERT_EQ(run("xdotool mousemove " + juce::String(screenPosition.x) + " " +
                  juce::String(screenPosition.y) + " click 1"),
              0);
    HostedPlugin::pumpMessages(300);
}

void typeKeys(const char* keys)
{
    ASSERT_EQ(run(juce::String("xdotool key ") + keys), 0);
    HostedPlugin::pumpMessages(300);
}

void screenshot(const char* name, const char* area)
{
    const auto file = renderFolder().getChildFile(juce::String(name) + ".png");
    file.deleteFile();
    EXPECT_EQ(run("import -window root -crop " + juce::String(area) + " " + file.getFullPathName().quoted()),
              0);
    EXPECT_TRUE(file.existsAsFile());
}

class HostedEditor : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(writeQuietEditorSettings());
        plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->hasEditor());
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F(HostedEditor, OpensAtDesignSizeAndResizesWithinItsLimits)
{
    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE(editor, nullptr);
    HostWindow window(editor);

    HostedPlugin::pumpMessages(300);
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 339);

    screenshot("hosted_vst3_editor", "1000x339+0+0");

    struct Case
    {
        int askWidth, askHeight, width, height;
    };
    for (const auto& c : {Case{1500, 508, 1500, 508}, Case{3000, 1017, 2000, 678}, Case{400, 135, 750, 254}})
    {
        editor->setSize(c.askWidth, c.askHeight);
        HostedPlugin::pumpMessages(200);
        // The framework's VST3 glue rounds through the aspect ratio: a pixel either way.
        EXPECT_NEAR(editor->getWidth(), c.width, 1) << "asked " << c.askWidth;
        EXPECT_NEAR(editor->getHeight(), c.height, 1) << "asked " << c.askWidth;
    }
}

// A host closes the plug-in's view in either order: the view removed before its window goes, or the window
// destroyed first (the user closed it) and the view removed at once or after the host's loop has turned.
// The size changes between openings. An X error of the plug-in's display fails the test
// (HostXErrorHandler.cpp).
TEST_F(HostedEditor, OpensAndClosesInEitherOrderWithoutXErrorsOfThePlugIn)
{
    enum class Close
    {
        viewFirst,
        windowFirst,
        windowFirstThenLoop
    };
    const Close orders[] = {Close::viewFirst, Close::windowFirst, Close::windowFirstThenLoop};
    const juce::Point<int> sizes[] = {{1000, 339}, {1500, 508}, {750, 254}, {2000, 678}};
    for (int cycle = 0; cycle < 18; ++cycle)
    {
        const auto order = orders[cycle % 3];
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr) << "cycle " << cycle;
        auto window = std::make_unique<HostWindow>(editor);
        HostedPlugin::pumpMessages(100);
        editor->setSize(sizes[cycle % 4].x, sizes[cycle % 4].y);
        HostedPlugin::pumpMessages(300);

        if (order != Close::viewFirst)
        {
            destroyNativeWindow(*window);
            if (order == Close::windowFirstThenLoop)
                HostedPlugin::pumpMessages(100);
            window->editor.reset();
        }
        window.reset();
        HostedPlugin::pumpMessages(100);
        if (testing::Test::HasFailure())
            FAIL() << "at cycle " << cycle;
    }
}

TEST_F(HostedEditor, ClosingTheEditorSwitchesDeltaOff)
{
    auto* delta = HostedPlugin::parameterNamed(*plugin, "Delta");
    ASSERT_NE(delta, nullptr);
    {
        HostWindow window(plugin->createEditorIfNeeded());
        HostedPlugin::pumpMessages(200);
        delta->setValueNotifyingHost(1.0f);
        HostedPlugin::pumpMessages(50);
        ASSERT_GE(delta->getValue(), 0.5f);
    }
    HostedPlugin::pumpMessages(200);
    EXPECT_LT(delta->getValue(), 0.5f);
}

// Real pointer and key events through the X server: the A and B keys switch sounds, the default key loads
// "Init" and Ctrl+Z takes it back.
TEST_F(HostedEditor, TopBarClickAndCtrlZReachThePlugIn)
{
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    ASSERT_NE(mix, nullptr);
    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    mix->setValueNotifyingHost(0.5f);
    HostedPlugin::pumpMessages(100);

    const auto click = [&](juce::Point<int> key) { clickAt(window.getScreenPosition() + key); };
    const juce::Point<int> defaultKey{464, 19}, slotAKey{851, 19}, slotBKey{881, 19};

    click(slotBKey);
    mix->setValueNotifyingHost(0.2f);
    HostedPlugin::pumpMessages(100);
    click(slotAKey);
    EXPECT_FLOAT_EQ(mix->getValue(), 0.5f) << "slot A kept its sound";
    click(slotBKey);
    EXPECT_FLOAT_EQ(mix->getValue(), 0.2f) << "slot B kept its sound";

    click(defaultKey);
    EXPECT_FLOAT_EQ(mix->getValue(), 1.0f) << "the default key loads Init";

    typeKeys("ctrl+z");
    EXPECT_FLOAT_EQ(mix->getValue(), 0.2f) << "Ctrl+Z undoes the load";
}

// A knob shows its tooltip and, dragged with the real pointer, moves its parameter in one undo step; the
// preset name opens the browser and the menu key the main menu, all shot for a look.
TEST_F(HostedEditor, KnobDragBrowserAndMenuThroughTheXServer)
{
    auto* input = HostedPlugin::parameterNamed(*plugin, "Input");
    ASSERT_NE(input, nullptr);
    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    const auto origin = window.getScreenPosition();

    const float before = input->getValue();
    const auto knob = origin + juce::Point<int>(295, 180);
    ASSERT_EQ(run("xdotool mousemove " + juce::String(knob.x) + " " + juce::String(knob.y)), 0);
    HostedPlugin::pumpMessages(1500);
    screenshot("hosted_vst3_tooltip", "1000x339+0+0");

    ASSERT_EQ(run("xdotool mousemove " + juce::String(knob.x) + " " + juce::String(knob.y) +
                  " mousedown 1 mousemove " + juce::String(knob.x) + " " + juce::String(knob.y - 20) +
                  " mousemove " + juce::String(knob.x) + " " + juce::String(knob.y - 60) + " mouseup 1"),
              0);
    HostedPlugin::pumpMessages(300);
    EXPECT_GT(input->getValue(), before + 0.05f) << "dragging up turns the knob up";
    typeKeys("ctrl+z");
    EXPECT_FLOAT_EQ(input->getValue(), before) << "the drag is one undo step";

    // The browser's close button closes it, so the default key under it is reachable again.
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    clickAt(origin + juce::Point<int>(280, 19));
    screenshot("hosted_vst3_browser", "1000x339+0+0");
    clickAt(origin + juce::Point<int>(967, 31)); // the overlay's close button
    mix->setValueNotifyingHost(0.3f);
    HostedPlugin::pumpMessages(100);
    clickAt(origin + juce::Point<int>(464, 19));
    EXPECT_FLOAT_EQ(mix->getValue(), 1.0f) << "the browser closed with its close button";

    clickAt(origin + juce::Point<int>(973, 19));
    screenshot("hosted_vst3_menu", "1280x1024+0+0");
    clickAt({1200, 1000}); // outside the menu, which dismisses it
}

namespace
{
juce::String outputOf(const juce::String& command)
{
    juce::ChildProcess process;
    if (!process.start(juce::StringArray{"sh", "-c", command}))
        return {};
    return process.readAllProcessOutput();
}

// The X windows with that title, as the X server has them: only those on screen, or all of them.
std::vector<juce::Rectangle<int>> xWindowsNamed(const juce::String& title, bool onScreenOnly)
{
    std::vector<juce::Rectangle<int>> windows;
    const auto ids = outputOf("xdotool search " + juce::String(onScreenOnly ? "--onlyvisible " : "") +
                              "--name '^" + title + "$'");
    for (const auto& id : juce::StringArray::fromLines(ids.trim()))
    {
        if (id.trim().isEmpty())
            continue;
        juce::StringPairArray geometry;
        for (const auto& line :
             juce::StringArray::fromLines(outputOf("xdotool getwindowgeometry --shell " + id)))
            geometry.set(line.upToFirstOccurrenceOf("=", false, false),
                         line.fromFirstOccurrenceOf("=", false, false));
        windows.push_back({geometry["X"].getIntValue(), geometry["Y"].getIntValue(),
                           geometry["WIDTH"].getIntValue(), geometry["HEIGHT"].getIntValue()});
    }
    return windows;
}

// The on-screen X windows with that title once there are that many of them, pumping the message loop while a
// loaded machine is slow to map them (at most ten seconds).
std::vector<juce::Rectangle<int>> xWindowsNamedOnceThereAre(const juce::String& title, size_t count)
{
    auto windows = xWindowsNamed(title, true);
    for (int tries = 0; windows.size() != count && tries < 100; ++tries)
    {
        HostedPlugin::pumpMessages(100);
        windows = xWindowsNamed(title, true);
    }
    return windows;
}

juce::Image screenArea(const char* name, juce::Rectangle<int> area)
{
    screenshot(name, (juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+" +
                      juce::String(area.getX()) + "+" + juce::String(area.getY()))
                         .toRawUTF8());
    return juce::ImageFileFormat::loadFrom(renderFolder().getChildFile(juce::String(name) + ".png"));
}

// How many pixels of the picture pass the test.
template <typename Test> int pixelsWhere(const juce::Image& picture, Test test)
{
    int count = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            count += test(picture.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

bool near(juce::Colour a, juce::uint32 argb, int tolerance)
{
    const juce::Colour b(argb);
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

// The main menu is a desktop window of its own; a row's help text shows over it after the pointer rests on
// the row, in the tooltip look (dark text on warm paper), and nothing of it stays once the menu closes.
TEST_F(HostedEditor, MenuRowHelpShowsAsATipOverTheMenuAndGoesWithIt)
{
    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    const auto origin = window.getScreenPosition();
    ASSERT_TRUE(xWindowsNamed("tooltip", true).empty());

    clickAt(origin + juce::Point<int>(973, 19)); // the menu key
    const auto menus = xWindowsNamedOnceThereAre("menu", 1);
    ASSERT_EQ(menus.size(), 1u) << "the main menu is open";

    // A row of the preset file commands ("Load preset file…", "Save preset file…"), which carry help texts.
    const auto row = menus[0].getPosition() + juce::Point<int>(80, 10 + 2 * 21 + 10);
    ASSERT_EQ(run("xdotool mousemove " + juce::String(row.x) + " " + juce::String(row.y)), 0);
    HostedPlugin::pumpMessages(2500);

    const auto tips = xWindowsNamedOnceThereAre("tooltip", 1);
    ASSERT_EQ(tips.size(), 1u) << "the row's help text shows";
    const auto tip = tips[0];
    EXPECT_TRUE(tip.expanded(40).contains(row)) << "beside the pointer";
    EXPECT_GE(tip.getWidth(), 150) << "one line of the help text";
    EXPECT_LE(tip.getWidth(), 414) << "at most 400 px of text and the margins";
    EXPECT_GE(tip.getHeight(), 15);
    EXPECT_LE(tip.getHeight(), 40);

    const auto shot = screenArea("hosted_vst3_menu_tip", tip);
    ASSERT_TRUE(shot.isValid());
    int paper = 0, ink = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            const auto pixel = shot.getPixelAt(x, y);
            paper += near(pixel, 0xfff3ead3, 4) ? 1 : 0;
            ink += pixel.getBrightness() < 0.35f ? 1 : 0;
        }
    const int area = shot.getWidth() * shot.getHeight();
    EXPECT_GT(paper, area / 2) << "the tooltip's warm paper";
    EXPECT_GT(ink, area / 100) << "its dark text";

    clickAt({1200, 1000}); // outside the menu, which dismisses it
    HostedPlugin::pumpMessages(300);
    EXPECT_TRUE(xWindowsNamedOnceThereAre("menu", 0).empty());
    EXPECT_TRUE(xWindowsNamed("tooltip", false).empty()) << "nothing of the tip stays once the menu closed";
}

// The tip of a key goes when the save plate or an overlay opens over it, and does not come back while the
// pointer rests where the key was; each is closed with the pointer afterwards.
TEST_F(HostedEditor, AKeysTipGoesWhenThePlateOrAnOverlayOpensOverIt)
{
    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    const auto origin = window.getScreenPosition();
    // Tips show while the plug-in is the active application: a click on the bare panel makes sure of it.
    clickAt(origin + juce::Point<int>(600, 320));
    const auto tipPaper = [&](const juce::String& name)
    {
        return pixelsWhere(screenArea(name.toRawUTF8(), {origin.x, origin.y, 1000, 339}),
                           [](juce::Colour c) { return near(c, 0xfff3ead3, 3); });
    };

    const struct
    {
        const char* key;
        juce::Point<int> at;
        const char* opening; // after a click on the key
        juce::Point<int> close;
    } cases[] = {
        {"save_as", {555, 19}, "", {627, 296}},          // the plate, closed with CANCEL
        {"preset_name", {280, 19}, "", {967, 31}},       // the browser, closed with its x
        {"menu", {973, 19}, "key Up Return", {838, 33}}, // "About" from the menu's last row
    };
    for (const auto& c : cases)
    {
        const auto key = origin + c.at;
        ASSERT_EQ(run("xdotool mousemove " + juce::String(key.x) + " " + juce::String(key.y)), 0);
        HostedPlugin::pumpMessages(1500);
        EXPECT_GT(tipPaper(juce::String("hosted_vst3_tip_") + c.key), 1000) << c.key << ": its tip shows";

        ASSERT_EQ(run("xdotool click 1"), 0);
        HostedPlugin::pumpMessages(300);
        if (*c.opening != 0)
        {
            ASSERT_EQ(run(juce::String("xdotool ") + c.opening), 0);
        }
        HostedPlugin::pumpMessages(2000);
        EXPECT_LT(tipPaper(juce::String("hosted_vst3_tip_gone_") + c.key), 200)
            << c.key << ": no tip over it";
        clickAt(origin + c.close);
    }
}

// A host may create the plug-in's view and release it again before the user opens one, as Ardour does twice
// at a session's load to learn whether there is an editor. The quick start of a first start shows in the
// first editor on screen (its orange START key, some 1300 pixels of it), and only then counts as seen.
TEST_F(HostedEditor, TheQuickStartOfAFirstStartShowsInTheFirstEditorOnScreen)
{
    const FirstStartHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(run("xdotool mousemove 0 0"), 0); // the pointer away from the editor's keys
    for (int probe = 0; probe < 2; ++probe)
    {
        std::unique_ptr<juce::AudioProcessorEditor> unseen(plugin->createEditorIfNeeded());
        ASSERT_NE(unseen, nullptr);
        HostedPlugin::pumpMessages(200);
    }
    HostedPlugin::pumpMessages(200);
    EXPECT_EQ(quickStartRecord(), "") << "after views that were never attached to a window";

    const auto startKey = [](const juce::Image& shot)
    {
        return pixelsWhere(shot.getClippedImage({885, 300, 75, 18}),
                           [](juce::Colour c) { return near(c, 0xffe8622c, 4); });
    };
    {
        HostWindow window(plugin->createEditorIfNeeded());
        HostedPlugin::pumpMessages(1000);
        const auto origin = window.getScreenPosition();
        EXPECT_GT(startKey(screenArea("hosted_vst3_first_start", {origin.x, origin.y, 1000, 339})), 600)
            << "the quick start shows in the first editor on screen";
        EXPECT_EQ(quickStartRecord(), "0") << "once the editor was on screen";
    }
    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(1000);
    const auto origin = window.getScreenPosition();
    EXPECT_LT(startKey(screenArea("hosted_vst3_second_start", {origin.x, origin.y, 1000, 339})), 50)
        << "the quick start does not show again";
}

// SAVE AS with the name wiped out and Return saves nothing: the plate says why beside the name's heading,
// until a name is typed, which then saves.
TEST_F(HostedEditor, ABlankNameSaysWhyItIsNotSaved)
{
    editorflows::forgetPresets();
    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    const auto origin = window.getScreenPosition();
    const auto amberInk = [&](const char* name)
    {
        return pixelsWhere(screenArea(name, {origin.x + 370, origin.y + 72, 185, 22}), [](juce::Colour c)
                           { return c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 90; });
    };

    clickAt(origin + juce::Point<int>(555, 19));
    EXPECT_EQ(amberInk("hosted_vst3_name_note_none"), 0) << "nothing to say yet";
    typeKeys("ctrl+a BackSpace Return");
    EXPECT_GT(amberInk("hosted_vst3_name_note"), 40) << "the plate says why";
    const auto folder = editorflows::presetsFolder();
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder)) << "nothing saved";

    ASSERT_EQ(run("xdotool type --delay 40 Named"), 0);
    HostedPlugin::pumpMessages(300);
    EXPECT_EQ(amberInk("hosted_vst3_name_note_gone"), 0) << "a name is typed";
    typeKeys("Return");
    EXPECT_TRUE(std::filesystem::exists(editorflows::presetsFolder() / "Named.solk"));
}

namespace
{
// A zenity and a kdialog first on PATH that only note that they ran: the plug-in's file dialogs must be the
// framework's own, never a desktop program started from inside the host.
class DesktopDialogTrap
{
  public:
    DesktopDialogTrap() : previousPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        folder.createDirectory();
        for (const char* program : {"zenity", "kdialog"})
        {
            const auto script = folder.getChildFile(program);
            script.replaceWithText("#!/bin/sh\ntouch '" + ranMarker().getFullPathName() + "'\nexit 1\n",
                                   false, false, "\n");
            script.setExecutePermission(true);
        }
        setenv("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }
    ~DesktopDialogTrap()
    {
        setenv("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    bool ran() const { return ranMarker().exists(); }

    // A folder of the test's own for the preset files.
    juce::File files() const { return folder.getChildFile("files"); }

  private:
    juce::File ranMarker() const { return folder.getChildFile("ran"); }

    juce::File folder{
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("dialogs", "")};
    juce::String previousPath;
};

// The X window of a top-level window with exactly this title, or 0 once two seconds have passed.
long findWindowTitled(const juce::String& title)
{
    const auto output = juce::File::createTempFile(".window");
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        HostedPlugin::pumpMessages(100);
        if (run("xdotool search --name '^" + title + "$' > " + output.getFullPathName().quoted()) == 0)
        {
            const auto id = output.loadFileAsString().trim().upToFirstOccurrenceOf("\n", false, false);
            output.deleteFile();
            return id.getLargeIntValue();
        }
    }
    output.deleteFile();
    return 0;
}

// Chooses a row of the editor's main menu from the keyboard: the menu key, then Down `downs` times and
// Return.
void chooseMainMenuRow(const HostWindow& window, int downs)
{
    clickAt(window.getScreenPosition() + juce::Point<int>(973, 19));
    for (int i = 0; i < downs; ++i)
        typeKeys("Down");
    typeKeys("Return");
}

// In the framework's file dialog: click its file name box, replace the text with the full path, and press
// Return twice (the first goes to the file's folder, the second accepts the file).
void chooseInFileDialog(long dialog, const juce::File& file)
{
    ASSERT_EQ(run("xdotool windowactivate --sync " + juce::String(dialog) + " mousemove --window " +
                  juce::String(dialog) + " 300 438 click 1"),
              0);
    HostedPlugin::pumpMessages(200);
    typeKeys("ctrl+a");
    ASSERT_EQ(run("xdotool type --delay 5 " + file.getFullPathName().quoted('\'')), 0);
    HostedPlugin::pumpMessages(200);
    typeKeys("Return");
    typeKeys("Return");
}
} // namespace

TEST_F(HostedEditor, LoadPresetFileOpensTheFrameworkDialog)
{
    const DesktopDialogTrap trap;
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    ASSERT_NE(mix, nullptr);
    ASSERT_TRUE(trap.files().createDirectory().wasOk());
    const auto preset = trap.files().getChildFile("Dialog Load.solk");
    ASSERT_TRUE(preset.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOLKPRESET mix=\"25.0\" "
                                       "presetName=\"Dialog Load\"/>\n",
                                       false, false, "\n"));

    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    ASSERT_FLOAT_EQ(mix->getValue(), 1.0f);

    chooseMainMenuRow(window, 2);
    const long dialog = findWindowTitled("Load preset file");
    EXPECT_FALSE(trap.ran()) << "no desktop dialog program";
    ASSERT_NE(dialog, 0) << "the framework's dialog opened";

    chooseInFileDialog(dialog, preset);
    HostedPlugin::pumpMessages(300);
    EXPECT_NEAR(mix->getValue(), 0.25f, 1e-4f) << "the chosen preset loaded";
    EXPECT_EQ(findWindowTitled("Load preset file"), 0) << "the dialog closed";
}

TEST_F(HostedEditor, SavePresetFileWritesTheTypedFile)
{
    const DesktopDialogTrap trap;
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    ASSERT_NE(mix, nullptr);
    ASSERT_TRUE(trap.files().createDirectory().wasOk());
    const auto target = trap.files().getChildFile("Dialog Save.solk");

    HostWindow window(plugin->createEditorIfNeeded());
    HostedPlugin::pumpMessages(300);
    mix->setValueNotifyingHost(0.4f);
    HostedPlugin::pumpMessages(100);

    chooseMainMenuRow(window, 3);
    const long dialog = findWindowTitled("Save preset file");
    EXPECT_FALSE(trap.ran()) << "no desktop dialog program";
    ASSERT_NE(dialog, 0) << "the framework's dialog opened";

    chooseInFileDialog(dialog, target);
    HostedPlugin::pumpMessages(300);
    ASSERT_TRUE(target.existsAsFile()) << "the typed file was written";
    const auto written = juce::parseXML(target);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->hasTagName("SOLKPRESET"));
    EXPECT_NEAR(written->getDoubleAttribute("mix"), 40.0, 0.01);
}

// The settings file is outside text too: the module reads it again when it has changed, as the editor
// opens. Each hostile file is refused there, and the editor opens with the settings the module last read.
TEST_F(HostedEditor, OpensOverAHostileSettingsFile)
{
    {
        HostWindow window(plugin->createEditorIfNeeded()); // the module reads the quiet settings
        HostedPlugin::pumpMessages(100);
    }
    const auto settingsFile = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                  .getChildFile(".config/Orbel DSP/SOLK/settings.xml");
    for (const auto& row : hostilexml::hostileXmlTexts("PROPERTIES", orbel::settings::maxSettingsFileBytes))
    {
        const juce::MemoryBlock hostile(row.text.data(), row.text.size());
        ASSERT_TRUE(settingsFile.replaceWithData(hostile.getData(), hostile.getSize())) << row.what;

        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr) << row.what;
        HostWindow window(editor);
        HostedPlugin::pumpMessages(100);
        EXPECT_EQ(editor->getWidth(), 1000) << row.what;

        juce::MemoryBlock after;
        EXPECT_TRUE(settingsFile.loadFileAsData(after) && after == hostile) << "written over: " << row.what;
    }
    ASSERT_TRUE(writeQuietEditorSettings());
}

// A value held as an element with text before an element that holds another, as this module writes a value
// such as "<a>t<b><c/></b></a>": the module reads the file again as the editor opens, and the host lives.
TEST_F(HostedEditor, OpensOverASettingsValueOfElementsAfterText)
{
    const auto settingsFile = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                  .getChildFile(".config/Orbel DSP/SOLK/settings.xml");
    const juce::String quiet = "<VALUE name=\"checkForUpdates\" val=\"0\"/>"
                               "<VALUE name=\"quickStartAtStartup\" val=\"0\"/>";
    const juce::String values =
        "<PROPERTIES>" + quiet + "<VALUE name=\"x\"><a>t<b><c/></b></a></VALUE></PROPERTIES>";
    for (const auto& text : {values, "<?xml version=\"1.0\"?>\n" + values})
    {
        ASSERT_TRUE(settingsFile.replaceWithText(text, false, false, "\n"));

        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr) << text;
        HostWindow window(editor);
        HostedPlugin::pumpMessages(100);
        EXPECT_EQ(editor->getWidth(), 1000) << text;
        EXPECT_EQ(settingsFile.loadFileAsString(), text) << "nothing to write over it";
    }
    ASSERT_TRUE(writeQuietEditorSettings());
}
