// The product editor as a VST3 host shows it: in a window of the host's, on a private X display
// (with-x-display.sh). Sizes, the host's resize limits, the listen modes on close, real pointer and key
// events, and screenshots.
#include "host/HostNativeWindow.h"
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "services/SettingsFormat.h"
#include "support/EditorKeyboardFlows.h"
#include "support/EditorPictures.h"
#include "support/HostileXml.h"
#include "support/QuietEditorSettings.h"
#include "support/ScreenPicture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
int run(const juce::String& command)
{
    return std::system(command.toRawUTF8());
}

// A click and keys through the X server; what they do is waited for by the caller.
void clickAt(juce::Point<int> screenPosition)
{
    ASSERT_EQ(run("xdotool mousemove " + juce::String(screenPosition.x) + " " +
                  juce::String(screenPosition.y) + editorflows::pressAndRelease(1)),
              0);
}

void typeKeys(const char* keys)
{
    ASSERT_EQ(run(juce::String("xdotool key ") + keys), 0);
}

void runFor(int milliseconds)
{
    HostedPlugin::pumpMessages(milliseconds);
}

// Turns the host's loop until the state is reached, bounded; says what it waited for when it never is.
testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& reached)
{
    return waiting::waitFor(what, reached, runFor);
}

// The editor in the host's window as the keyboard flows drive it.
editorflows::Driver driverFor(const HostWindow& window)
{
    const auto origin = window.getScreenPosition();
    editorflows::Driver driver{
        {{origin.x, origin.y}, (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle()}, runFor};
    driver.keyboardInPlugIn = false; // these host windows keep the keyboard in components of their own
    return driver;
}

// Steps through the X server in the editor, each once the one before has shown its effect.
void take(const HostWindow& window, const std::vector<editorflows::Step>& steps)
{
    auto driver = driverFor(window);
    editorflows::takeSteps(steps, driver);
}

// Waits until the editor in the host's window shows its panel and nothing on it moves.
testing::AssertionResult panelOnScreen(const HostWindow& window)
{
    return editorflows::editorShows(driverFor(window), false);
}

juce::Colour colourAt(const Picture& picture, int x, int y)
{
    const auto pixel = picture.at(x, y);
    return juce::Colour(pixel[0], pixel[1], pixel[2]);
}

// How many pixels of the picture pass the test.
template <typename Test> int pixelsWhere(const Picture& picture, Test test)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            count += test(colourAt(picture, x, y)) ? 1 : 0;
    return count;
}

Picture onScreen(juce::Rectangle<int> area)
{
    return screenPicture(area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

juce::Rectangle<int> editorArea(const HostWindow& window)
{
    return {window.getScreenPosition().x, window.getScreenPosition().y, 1000, 339};
}

// Pixels of a tooltip's warm paper.
int tipPaper(const Picture& picture)
{
    return pixelsWhere(picture,
                       [](juce::Colour c)
                       {
                           const auto paper = juce::Colour(0xfff3ead3);
                           return std::abs(c.getRed() - paper.getRed()) <= 3 &&
                                  std::abs(c.getGreen() - paper.getGreen()) <= 3 &&
                                  std::abs(c.getBlue() - paper.getBlue()) <= 3;
                       });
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
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 339);
    ASSERT_TRUE(panelOnScreen(window));
    keepForALook(onScreen(editorArea(window)), "hosted_vst3_editor");

    struct Case
    {
        int askWidth, askHeight, width, height;
    };
    for (const auto& c : {Case{1500, 508, 1500, 508}, Case{3000, 1017, 2000, 678}, Case{400, 135, 750, 254}})
    {
        editor->setSize(c.askWidth, c.askHeight);
        // The framework's VST3 glue rounds through the aspect ratio: a pixel either way.
        EXPECT_TRUE(waitFor("the editor at " + std::to_string(c.width) + " x " + std::to_string(c.height),
                            [&] {
                                return std::abs(editor->getWidth() - c.width) <= 1 &&
                                       std::abs(editor->getHeight() - c.height) <= 1;
                            }))
            << "asked " << c.askWidth << ", now " << editor->getWidth() << " x " << editor->getHeight();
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
        ASSERT_TRUE(panelOnScreen(window));
        delta->setValueNotifyingHost(1.0f);
        ASSERT_GE(delta->getValue(), 0.5f);
    }
    EXPECT_TRUE(waitFor("Delta off once the editor closed", [&] { return delta->getValue() < 0.5f; }));
}

// Real pointer and key events through the X server: the A and B keys switch sounds, the default key loads
// "Init" and Ctrl+Z takes it back.
TEST_F(HostedEditor, TopBarClickAndCtrlZReachThePlugIn)
{
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    ASSERT_NE(mix, nullptr);
    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    mix->setValueNotifyingHost(0.5f);

    const auto click = [&](juce::Point<int> key) { clickAt(window.getScreenPosition() + key); };
    const editorflows::Point slotBKey{881, 19};
    const juce::Point<int> defaultKey{464, 19}, slotAKey{851, 19};
    const auto mixBecomes = [&](float value, const char* what)
    {
        return waitFor(std::string("Mix at ") + std::to_string(value) + ": " + what,
                       [&] { return std::abs(mix->getValue() - value) < 1e-5f; });
    };

    take(window, {editorflows::click(slotBKey)}); // its key lights
    mix->setValueNotifyingHost(0.2f);
    click(slotAKey);
    EXPECT_TRUE(mixBecomes(0.5f, "slot A kept its sound")) << mix->getValue();
    click({slotBKey.x, slotBKey.y});
    EXPECT_TRUE(mixBecomes(0.2f, "slot B kept its sound")) << mix->getValue();

    click(defaultKey);
    EXPECT_TRUE(mixBecomes(1.0f, "the default key loads Init")) << mix->getValue();

    typeKeys("ctrl+z");
    EXPECT_TRUE(mixBecomes(0.2f, "Ctrl+Z undoes the load")) << mix->getValue();
}

// A knob shows its tooltip and, dragged with the real pointer, moves its parameter in one undo step; the
// preset name opens the browser and the menu key the main menu, all shot for a look.
TEST_F(HostedEditor, KnobDragBrowserAndMenuThroughTheXServer)
{
    auto* input = HostedPlugin::parameterNamed(*plugin, "Input");
    ASSERT_NE(input, nullptr);
    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    const auto origin = window.getScreenPosition();

    const float before = input->getValue();
    const auto knob = origin + juce::Point<int>(295, 180);
    ASSERT_EQ(run("xdotool mousemove " + juce::String(knob.x) + " " + juce::String(knob.y)), 0);
    Picture tip;
    EXPECT_TRUE(
        waitFor("the knob's tooltip", [&] { return tipPaper(tip = onScreen(editorArea(window))) > 1000; }));
    keepForALook(tip, "hosted_vst3_tooltip");

    ASSERT_EQ(run("xdotool mousemove " + juce::String(knob.x) + " " + juce::String(knob.y) +
                  " mousedown 1 mousemove " + juce::String(knob.x) + " " + juce::String(knob.y - 20) +
                  " mousemove " + juce::String(knob.x) + " " + juce::String(knob.y - 60) + " mouseup 1"),
              0);
    EXPECT_TRUE(
        waitFor("the Input knob turned up by the drag", [&] { return input->getValue() > before + 0.05f; }))
        << input->getValue();
    typeKeys("ctrl+z");
    EXPECT_TRUE(waitFor("the drag undone in one undo step",
                        [&] { return std::abs(input->getValue() - before) < 1e-6f; }))
        << input->getValue() << ", not " << before;

    // The browser's close button closes it, so the default key under it is reachable again.
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    take(window, {editorflows::click(editorflows::at::presetName)});
    keepForALook(onScreen(editorArea(window)), "hosted_vst3_browser");
    take(window, {editorflows::click(editorflows::at::overlayClose)});
    mix->setValueNotifyingHost(0.3f);
    clickAt(origin + juce::Point<int>(464, 19));
    EXPECT_TRUE(waitFor("Mix at 1 from the default key: the browser closed with its close button",
                        [&] { return std::abs(mix->getValue() - 1.0f) < 1e-6f; }))
        << mix->getValue();

    take(window, {editorflows::opens("menu", editorflows::click(editorflows::at::menuKey))});
    keepForALook(onScreen({0, 0, 1280, 1024}), "hosted_vst3_menu");
    clickAt({1200, 1000}); // outside the menu, which dismisses it
    EXPECT_TRUE(waitFor("the menu to go", [] { return !editorflows::windowOnScreen("menu"); }));
}

// The host closes the editor while the user holds a knob: that drag ends with the editor, so once the editor
// is open again an edit of that knob is one undo step, as before.
TEST_F(HostedEditor, AKnobHeldWhileTheEditorClosesLeavesItsLaterEditsUndoable)
{
    auto* input = HostedPlugin::parameterNamed(*plugin, "Input");
    ASSERT_NE(input, nullptr);
    const juce::Point<int> inputKnob{295, 180};
    // Presses on the knob and moves the pointer 60 pixels up or down, releasing it or not.
    const auto dragFrom = [](juce::Point<int> knob, int by, bool release)
    {
        return run("xdotool mousemove " + juce::String(knob.x) + " " + juce::String(knob.y) + " mousedown 1" +
                   " mousemove " + juce::String(knob.x) + " " + juce::String(knob.y + by / 3) +
                   " mousemove " + juce::String(knob.x) + " " + juce::String(knob.y + by) +
                   (release ? " mouseup 1" : ""));
    };
    const auto movedFrom = [&](float value, const std::string& what)
    { return waitFor(what, [&] { return std::abs(input->getValue() - value) > 0.05f; }); };

    {
        // The button is let go only once the editor and its window have gone.
        const juce::ScopeGuard releaseOnceClosed{[] { run("xdotool mouseup 1"); }};
        HostWindow window(plugin->createEditorIfNeeded());
        ASSERT_TRUE(panelOnScreen(window));
        const float before = input->getValue();
        ASSERT_EQ(dragFrom(window.getScreenPosition() + inputKnob, -60, false), 0);
        ASSERT_TRUE(movedFrom(before, "the Input knob turned up by the held drag")) << input->getValue();
    }

    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    const float before = input->getValue();
    ASSERT_EQ(dragFrom(window.getScreenPosition() + inputKnob, 60, true), 0);
    ASSERT_TRUE(movedFrom(before, "the Input knob turned down by a drag in the reopened editor"))
        << input->getValue();
    typeKeys("ctrl+z");
    EXPECT_TRUE(waitFor("Ctrl+Z taking back the drag in the reopened editor",
                        [&] { return std::abs(input->getValue() - before) < 1e-6f; }))
        << input->getValue() << ", not " << before;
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
// loaded machine is slow to map them.
std::vector<juce::Rectangle<int>> xWindowsNamedOnceThereAre(const juce::String& title, size_t count)
{
    auto windows = xWindowsNamed(title, true);
    EXPECT_TRUE(waitFor(std::to_string(count) + " windows named \"" + title.toStdString() + "\" on screen",
                        [&]
                        {
                            windows = xWindowsNamed(title, true);
                            return windows.size() == count;
                        }))
        << windows.size() << " there";
    return windows;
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
    ASSERT_TRUE(panelOnScreen(window));
    const auto origin = window.getScreenPosition();
    ASSERT_TRUE(xWindowsNamed("tooltip", true).empty());

    clickAt(origin + juce::Point<int>(973, 19)); // the menu key
    const auto menus = xWindowsNamedOnceThereAre("menu", 1);
    ASSERT_EQ(menus.size(), 1u) << "the main menu is open";

    // A row of the preset file commands ("Load preset file…", "Save preset file…"), which carry help texts.
    const auto row = menus[0].getPosition() + juce::Point<int>(80, 10 + 2 * 21 + 10);
    ASSERT_EQ(run("xdotool mousemove " + juce::String(row.x) + " " + juce::String(row.y)), 0);

    const auto tips = xWindowsNamedOnceThereAre("tooltip", 1);
    ASSERT_EQ(tips.size(), 1u) << "the row's help text shows";
    const auto tip = tips[0];
    EXPECT_TRUE(tip.expanded(40).contains(row)) << "beside the pointer";
    EXPECT_GE(tip.getWidth(), 150) << "one line of the help text";
    EXPECT_LE(tip.getWidth(), 414) << "at most 400 px of text and the margins";
    EXPECT_GE(tip.getHeight(), 15);
    EXPECT_LE(tip.getHeight(), 40);

    const int area = tip.getWidth() * tip.getHeight();
    const auto paper = [](juce::Colour c) { return near(c, 0xfff3ead3, 4); };
    Picture shot;
    EXPECT_TRUE(waitFor("the tip painted on its paper",
                        [&] { return pixelsWhere(shot = onScreen(tip), paper) > area / 2; }))
        << "the tooltip's warm paper";
    keepForALook(shot, "hosted_vst3_menu_tip");
    EXPECT_GT(pixelsWhere(shot, [](juce::Colour c) { return c.getBrightness() < 0.35f; }), area / 100)
        << "its dark text";

    clickAt({1200, 1000}); // outside the menu, which dismisses it
    EXPECT_TRUE(xWindowsNamedOnceThereAre("menu", 0).empty());
    EXPECT_TRUE(waitFor("no window of the tip left once the menu closed",
                        [] { return xWindowsNamed("tooltip", false).empty(); }))
        << "nothing of the tip stays once the menu closed";
}

// The tip of a key goes when the save plate or an overlay opens over it, and does not come back while the
// pointer rests where the key was; each is closed with the pointer afterwards.
TEST_F(HostedEditor, AKeysTipGoesWhenThePlateOrAnOverlayOpensOverIt)
{
    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    const auto origin = window.getScreenPosition();
    // Tips show while the plug-in is the active application: a click on the bare panel makes sure of it.
    take(window, {editorflows::unseen(editorflows::click({600, 320}))});
    Picture shot;
    const auto tipPaperNow = [&] { return tipPaper(shot = onScreen(editorArea(window))); };

    using editorflows::click;
    const struct
    {
        const char* key;
        std::vector<editorflows::Step> opening; // the key clicked, and what follows
        editorflows::Point close;
    } cases[] = {
        {"save_as", {click({555, 19})}, {627, 296}},    // the plate, closed with CANCEL
        {"preset_name", {click({280, 19})}, {967, 31}}, // the browser, closed with its x
        // "About" from the menu's last row
        {"menu", {editorflows::opens("menu", click({973, 19})), editorflows::keys("Up Return")}, {838, 33}},
    };
    for (const auto& c : cases)
    {
        const auto key = c.opening.front().where;
        ASSERT_EQ(
            run("xdotool mousemove " + juce::String(origin.x + key.x) + " " + juce::String(origin.y + key.y)),
            0);
        EXPECT_TRUE(waitFor(std::string(c.key) + "'s tip", [&] { return tipPaperNow() > 1000; }))
            << c.key << ": its tip shows";
        keepForALook(shot, std::string("hosted_vst3_tip_") + c.key);

        take(window, c.opening);
        EXPECT_TRUE(waitFor(std::string("no tip over what ") + c.key + " opened",
                            [&] { return tipPaperNow() < 200; }))
            << c.key << ": no tip over it";
        // A tip that came back would show 0.7 s after the pointer came to rest: looks over three times as
        // long find none.
        int tipLooks = 0;
        for (const auto end = juce::Time::getMillisecondCounter() + 2100;
             juce::Time::getMillisecondCounter() < end;)
        {
            runFor(100);
            tipLooks += tipPaperNow() < 200 ? 0 : 1;
        }
        EXPECT_EQ(tipLooks, 0) << c.key << ": its tip came back over it";
        keepForALook(shot, std::string("hosted_vst3_tip_gone_") + c.key);
        take(window, {click(c.close)});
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

    {
        HostWindow window(plugin->createEditorIfNeeded());
        Picture first;
        EXPECT_TRUE(waitFor("the quick start to show in the first editor on screen",
                            [&] { return quickStartShows(first = onScreen(editorArea(window))); }));
        keepForALook(first, "hosted_vst3_first_start");
        EXPECT_TRUE(waitFor("the settings file to count the quick start as seen",
                            [] { return quickStartRecord() == "0"; }));
    }
    HostWindow window(plugin->createEditorIfNeeded());
    // The second editor is on screen once its panel shows; by the time its picture holds still, its first
    // turns of the loop have passed, in which a due quick start opens.
    EXPECT_TRUE(waitFor("the second editor's panel on screen",
                        [&] { return panelShows(onScreen(editorArea(window))); }));
    Picture second;
    EXPECT_TRUE(
        holdsStill([&] { return onScreen(editorArea(window)); }, runFor, "the second editor", &second));
    keepForALook(second, "hosted_vst3_second_start");
    EXPECT_TRUE(panelShows(second)) << "the quick start does not show again";
    EXPECT_LT(startKeyPixels(second), 50) << "the quick start does not show again";
}

// SAVE AS with the name wiped out and Return saves nothing: the plate says why beside the name's heading,
// until a name is typed, which then saves.
TEST_F(HostedEditor, ABlankNameSaysWhyItIsNotSaved)
{
    editorflows::forgetPresets();
    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    const auto origin = window.getScreenPosition();
    Picture note;
    const auto amberInk = [&]
    {
        note = onScreen({origin.x + 370, origin.y + 72, 185, 22});
        return pixelsWhere(note, [](juce::Colour c)
                           { return c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 90; });
    };

    take(window, {editorflows::click(editorflows::at::saveAsKey)}); // the plate opens
    EXPECT_EQ(amberInk(), 0) << "nothing to say yet";
    keepForALook(note, "hosted_vst3_name_note_none");
    typeKeys("ctrl+a BackSpace Return");
    EXPECT_TRUE(waitFor("the plate to say why beside the name's heading", [&] { return amberInk() > 40; }));
    keepForALook(note, "hosted_vst3_name_note");
    const auto folder = editorflows::presetsFolder();
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder)) << "nothing saved";

    ASSERT_EQ(run("xdotool type --delay 40 Named"), 0);
    EXPECT_TRUE(waitFor("the note to go once a name is typed", [&] { return amberInk() == 0; }));
    keepForALook(note, "hosted_vst3_name_note_gone");
    typeKeys("Return");
    EXPECT_TRUE(waitFor("the preset file Named.solk",
                        [] { return std::filesystem::exists(editorflows::presetsFolder() / "Named.solk"); }));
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

// The X window of a top-level window with exactly this title; 0 when there is none.
long windowTitled(const juce::String& title)
{
    return outputOf("xdotool search --name '^" + title + "$' 2>/dev/null")
        .trim()
        .upToFirstOccurrenceOf("\n", false, false)
        .getLargeIntValue();
}

// The X window of a top-level window with exactly this title once there is one; 0 when none comes.
long windowTitledOnceShown(const juce::String& title)
{
    long window = 0;
    EXPECT_TRUE(waitFor("a window titled \"" + title.toStdString() + "\"",
                        [&] { return (window = windowTitled(title)) != 0; }));
    return window;
}

// Chooses a row of the editor's main menu from the keyboard: the menu key, then Down `downs` times and
// Return.
void chooseMainMenuRow(const HostWindow& window, int downs)
{
    juce::String keys;
    for (int i = 0; i < downs; ++i)
        keys << "Down ";
    take(window, {editorflows::opens("menu", editorflows::click(editorflows::at::menuKey)),
                  editorflows::unseen(editorflows::keys((keys + "Return").toRawUTF8()))});
}

// In the framework's file dialog: click its file name box, replace the text with the full path, and press
// Return twice (the first goes to the file's folder, the second accepts the file). The keys go where the X
// focus is: in the dialog, once the window manager has activated it.
void chooseInFileDialog(long dialog, const juce::File& file)
{
    ASSERT_EQ(run("xdotool windowactivate --sync " + juce::String(dialog)), 0);
    ASSERT_TRUE(
        waitFor("the X focus in the dialog",
                [&] { return outputOf("xdotool getwindowfocus -f").trim().getLargeIntValue() == dialog; }));
    ASSERT_EQ(run("xdotool mousemove --window " + juce::String(dialog) + " 300 438" +
                  editorflows::pressAndRelease(1)),
              0);
    typeKeys("ctrl+a");
    ASSERT_EQ(run("xdotool type --delay 5 " + file.getFullPathName().quoted('\'')), 0);
    typeKeys("Return Return");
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
    ASSERT_TRUE(panelOnScreen(window));
    ASSERT_FLOAT_EQ(mix->getValue(), 1.0f);

    chooseMainMenuRow(window, 2);
    const long dialog = windowTitledOnceShown("Load preset file");
    EXPECT_FALSE(trap.ran()) << "no desktop dialog program";
    ASSERT_NE(dialog, 0) << "the framework's dialog opened";

    chooseInFileDialog(dialog, preset);
    EXPECT_TRUE(waitFor("Mix at 25 %: the chosen preset loaded",
                        [&] { return std::abs(mix->getValue() - 0.25f) < 1e-4f; }))
        << mix->getValue();
    EXPECT_TRUE(waitFor("the dialog to close", [] { return windowTitled("Load preset file") == 0; }));
}

// A window manager's notice to the host's window that it moved, raised or activated it moves nothing around
// the editor: an open menu of the editor's stays open and takes the keys. Openbox sends one just after the
// click that activates a window, which is often the click that opened the menu.
TEST_F(HostedEditor, AWindowManagersNoticeToTheHostsWindowLeavesAnOpenMenuOpen)
{
    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    const auto origin = window.getScreenPosition();
    clickAt(origin + juce::Point<int>(973, 19)); // the menu key
    ASSERT_EQ(xWindowsNamedOnceThereAre("menu", 1).size(), 1u) << "the main menu is open";
    // The pointer rests on the panel, away from the key and the menu.
    ASSERT_EQ(run("xdotool mousemove " + juce::String(origin.x + 100) + " " + juce::String(origin.y + 300)),
              0);

    sendWindowManagersNotice(window);
    typeKeys("Down Down Return"); // "Load preset file..."
    const long dialog = windowTitledOnceShown("Load preset file");
    ASSERT_NE(dialog, 0) << "the menu took the keys after the notice";
    ASSERT_EQ(run("xdotool windowactivate --sync " + juce::String(dialog) + " key Escape"), 0);
    EXPECT_TRUE(waitFor("the dialog to close", [] { return windowTitled("Load preset file") == 0; }));
}

TEST_F(HostedEditor, SavePresetFileWritesTheTypedFile)
{
    const DesktopDialogTrap trap;
    auto* mix = HostedPlugin::parameterNamed(*plugin, "Mix");
    ASSERT_NE(mix, nullptr);
    ASSERT_TRUE(trap.files().createDirectory().wasOk());
    const auto target = trap.files().getChildFile("Dialog Save.solk");

    HostWindow window(plugin->createEditorIfNeeded());
    ASSERT_TRUE(panelOnScreen(window));
    mix->setValueNotifyingHost(0.4f);

    chooseMainMenuRow(window, 3);
    const long dialog = windowTitledOnceShown("Save preset file");
    EXPECT_FALSE(trap.ran()) << "no desktop dialog program";
    ASSERT_NE(dialog, 0) << "the framework's dialog opened";

    chooseInFileDialog(dialog, target);
    ASSERT_TRUE(waitFor("the typed file written", [&] { return juce::parseXML(target) != nullptr; }));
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
