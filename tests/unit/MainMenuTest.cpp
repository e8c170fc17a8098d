// The editor's main menu, built against a real processor and editor: rows, right-hand texts, ticks,
// sub-menus and what choosing a row does.
#include "editor/ControlTooltip.h"
#include "editor/OnScreen.h"
#include "processor/PresetStoreLists.h"
#include "services/UpdateChecker.h"
#include "support/RenderFiles.h"
#include "uikit/ControlTipWindow.h"
#include "unit/EditorMenuSupport.h"
#include "unit/TestSigningKey.h"

using namespace menutest;

namespace
{
// Each call to menu() builds a fresh menu, so a test sees the state left by its last choice.
struct MainMenu : EditorFixture
{
    juce::PopupMenu menu() { return editor->buildMainMenu(); }

    // True when any direct child of the editor is a ControlTipWindow; the Tooltips switch is
    // checked by whether this window appears or goes.
    bool hasTooltipWindow()
    {
        for (auto* child : editor->getChildren())
            if (dynamic_cast<orbel::ControlTipWindow*>(child) != nullptr)
                return true;
        return false;
    }
};

// Makes the process-wide update checker know of version 1.2.0 until the object goes.
struct KnownUpdate
{
    // The public key is stored before the first answer, so the signed text below can pass the
    // checker's verification.
    KnownUpdate()
    {
        orbel::settings::get()->setValue("updatePublicKey", TestSigningKey::shared().publicKey.toString());
        answer("1.2.0");
    }
    // Answers with the version the About row shows, then puts back the real fetch and the
    // unchecked state, so tests that follow in the same process see no update.
    ~KnownUpdate()
    {
        answer("1.0.1");
        checker.fetch = orbel::online::httpFetch;
        checker.state = orbel::online::UpdateChecker::notChecked;
    }
    // Replaces the checker's fetch with one that returns this signed text for any URL, then runs a
    // check with it.
    void answer(const juce::String& latest)
    {
        const auto text = TestSigningKey::shared().signedText(
            R"({"product":"SOLK","latest":")" + latest +
            R"(","released":"2026-12-01","critical":false,"download":{},"notes":["Faster meters"]})");
        checker.fetch = [text](const juce::URL&, const juce::String&, int) { return text; };
        checker.run(true);
    }
    // A reference to the process-wide checker: changes made through it outlive this object unless
    // the destructor undoes them.
    orbel::online::UpdateChecker& checker = orbel::online::updateChecker();
};
} // namespace

TEST_F(MainMenu, RowsInOrderWithTheirStateAndHelp)
{
    // In these strings a " = " part is a row's right-hand text, " >" marks a sub-menu, "---" a
    // separator and "#" a section header, as the loop below reads them.
    const auto rows = menu();
    const juce::StringArray expected{"Init preset",
                                     utf8("Load preset file\xe2\x80\xa6"),
                                     utf8("Save preset file\xe2\x80\xa6"),
                                     "Open presets folder",
                                     "Show hidden presets = OFF",
                                     "---",
                                     "UI size = 100 % >",
                                     "Tooltips = ON",
                                     "---",
                                     "# SOUND",
                                     "Sidechain source = Internal >",
                                     "Sidechain HPF = 120 Hz >",
                                     "Stereo mode = Stereo >",
                                     "Oversampling = 2x >",
                                     "---",
                                     "# LISTEN",
                                     "SC listen = OFF",
                                     "Delta = OFF",
                                     "---",
                                     "MIDI learn >",
                                     "---",
                                     "Check for updates = OFF",
                                     "Check now",
                                     "---",
                                     "User manual",
                                     "Copy system info",
                                     "Open log folder",
                                     utf8("About S\xc3\x98LK = v1.0.1")};
    EXPECT_EQ(describe(rows), expected);

    EXPECT_EQ(tipOf(rows, "Init preset"),
              utf8("INIT \xc2\xb7 every musical control back to its default (the session settings stay)"));
    EXPECT_EQ(tipOf(rows, "Sidechain HPF"), controlTooltip("schpf"));
    EXPECT_EQ(tipOf(rows, "Delta"), controlTooltip("delta"));
    EXPECT_TRUE(tipOf(rows, utf8("About S\xc3\x98LK")).startsWith(utf8("ABOUT \xc2\xb7 ")));
    // Every row other than separators and headers must carry help. The loop cuts each row to its
    // label, so "UI size = 100 % >" gives "UI size" and "MIDI learn >" gives "MIDI learn".
    for (const auto& line : expected)
    {
        if (line != "---" && !line.startsWith("#"))
        {
            EXPECT_TRUE(tipOf(rows, line.upToFirstOccurrenceOf(" = ", false, false).trimCharactersAtEnd(" >"))
                            .isNotEmpty())
                << line;
        }
    }

    // The current 120 Hz choice is both the default and the ticked row.
    EXPECT_EQ(describe(subMenuOf(rows, "Sidechain HPF")),
              juce::StringArray({"Off", "30 Hz", "60 Hz", "120 Hz = default [x]", "200 Hz", "250 Hz"}));
}

TEST_F(MainMenu, AKnownUpdateLeadsTheMenuAndTheBadgeOpensItsAlert)
{
    // Kept for the whole test; its destructor restores the checker.
    KnownUpdate update;
    const auto rows = menu();
    const auto updateRow = utf8("Update available: 1.2.0\xe2\x80\xa6");
    EXPECT_EQ(describe(rows)[0], updateRow);
    EXPECT_EQ(describe(rows)[1], "Init preset");
    EXPECT_EQ(tipOf(rows, updateRow), utf8("UPDATE \xc2\xb7 what is new, and the download link"));

    // Choosing the update row opens an alert whose text begins with the new version.
    choose(rows, updateRow);
    EXPECT_TRUE(newestAlertText().startsWith("Update available. SOLK 1.2.0")) << newestAlertText();
    closeAllAlerts();

    editor->badgeClicked(); // the badge still reads nothing
    EXPECT_TRUE(openAlerts().isEmpty());
    // Only after the preset bar is refreshed does the badge open the update alert.
    editor->refreshPresetBar();
    editor->badgeClicked();
    EXPECT_TRUE(newestAlertText().startsWith("Update available.")) << newestAlertText();
}

TEST_F(MainMenu, UiSizeTicksTheCurrentScaleAndStoresTheChosenOne)
{
    // Choosing 150 % resizes the editor to 1500 wide and stores 1.5 as the scale; the sub-menu
    // then ticks that row.
    choose(subMenuOf(menu(), "UI size"), "150 %");
    EXPECT_EQ(editor->getWidth(), 1500);
    EXPECT_FLOAT_EQ(processor.platform.uiScale.load(), 1.5f);
    EXPECT_EQ(describe(subMenuOf(menu(), "UI size")),
              juce::StringArray({"75 %", "100 %", "125 %", "150 % [x]", "200 %"}));

    // A free resize with the corner grip, on screen: a size given before is the host's, not the user's.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    // The host's provisional size before it shows the window; the editor has opened once it has taken back
    // its own size on screen.
    editor->setSize(800, 271);
    editor->addToDesktop(0);
    editor->setVisible(true);
    // Up to 200 pumps, waiting until the editor is on screen and no longer 800 wide.
    for (int look = 0; look < 200 && !(marqen::ui::isOnScreen(*editor) && editor->getWidth() != 800); ++look)
        pump();
    ASSERT_TRUE(marqen::ui::isOnScreen(*editor)) << "the editor never came on screen";
    ASSERT_NE(editor->getWidth(), 800) << "the editor never took back its own size on screen";
    // A size set once the editor is up counts as the user's. With 1500 at 150 %, a width of 1100
    // reads as 110 %; that matches no listed step, so no row is ticked.
    editor->setSize(1100, 373);
    const auto rows = menu();
    EXPECT_TRUE(describe(rows).contains("UI size = 110 % >"));
    EXPECT_FALSE(describe(subMenuOf(rows, "UI size")).joinIntoString("|").contains("[x]"));
}

TEST_F(MainMenu, SoundChoicesSetTheirParameterInOneGesture)
{
    // The log records begin, set and end events with the parameter's index, as the checks below
    // read them.
    GestureLog log;
    processor.addListener(&log);
    choose(subMenuOf(menu(), "Sidechain HPF"), "60 Hz");
    processor.removeListener(&log);

    const auto index = juce::String(indexOf(processor, "schpf"));
    ASSERT_EQ(log.events.size(), 3) << log.events.joinIntoString(", ");
    EXPECT_EQ(log.events[0], "begin " + index);
    EXPECT_TRUE(log.events[1].startsWith("set " + index));
    EXPECT_EQ(log.events[2], "end " + index);
    // 60 Hz is third in the sub-menu (Off 0, 30 Hz 1, 60 Hz 2), matching the plain value 2.
    EXPECT_EQ(plainOf(processor, "schpf"), 2.0f);
    EXPECT_TRUE(describe(menu()).contains("Sidechain HPF = 60 Hz >"));

    // The choice rows hold the parameter, not the editor.
    const auto oversampling = subMenuOf(menu(), "Oversampling");
    // The sub-menu was taken before the editor was destroyed, so choosing from it shows the row
    // works without an editor.
    editor.reset();
    choose(oversampling, "4x");
    EXPECT_EQ(plainOf(processor, "os"), 2.0f);
}

TEST_F(MainMenu, ListenRowsAreExclusive)
{
    // Delta starts on, so choosing SC listen can be seen to turn it off.
    processor.setListenMode("delta", true);
    auto rows = menu();
    EXPECT_TRUE(describe(rows).contains("Delta = ON"));
    EXPECT_TRUE(describe(rows).contains("SC listen = OFF"));

    choose(rows, "SC listen");
    EXPECT_EQ(plainOf(processor, "sclisten"), 1.0f);
    EXPECT_EQ(plainOf(processor, "delta"), 0.0f);

    // Choosing the row again switches it back off.
    choose(menu(), "SC listen");
    EXPECT_EQ(plainOf(processor, "sclisten"), 0.0f);
}

TEST_F(MainMenu, SwitchRowsFlipTheirSettingAndPersistIt)
{
    // Each case gives the row label, its settings key and the value the row shows while the key is
    // absent.
    struct Case
    {
        const char* row;
        const char* key;
        bool byDefault;
    };
    const Case cases[] = {{"Tooltips", "tooltips", true},
                          {"Show hidden presets", "showHiddenPresets", false},
                          {"Check for updates", "checkForUpdates", true}};
    for (const auto& c : cases)
    {
        // Removing the key makes the row show its default before the first choice.
        orbel::settings::get()->removeValue(c.key);
        const auto before = juce::String(c.row) + " = " + (c.byDefault ? "ON" : "OFF");
        const auto after = juce::String(c.row) + " = " + (c.byDefault ? "OFF" : "ON");
        EXPECT_TRUE(describe(menu()).contains(before)) << c.row;

        choose(menu(), c.row);
        // The default passed here is the old value, so the check fails unless the key was written;
        // the check after the second choice works the same way.
        EXPECT_EQ(orbel::settings::get()->getBoolValue(c.key, c.byDefault), !c.byDefault) << c.row;
        EXPECT_TRUE(describe(menu()).contains(after)) << c.row;
        if (juce::String(c.key) == "tooltips")
        {
            EXPECT_FALSE(hasTooltipWindow());
        }

        choose(menu(), c.row);
        EXPECT_EQ(orbel::settings::get()->getBoolValue(c.key, !c.byDefault), c.byDefault) << c.row;
        if (juce::String(c.key) == "tooltips")
        {
            EXPECT_TRUE(hasTooltipWindow());
        }
    }
    // The loop left automatic update checks at their default on; this turns them off for the tests
    // that follow.
    orbel::settings::get()->setValue("checkForUpdates", false);
}

TEST_F(MainMenu, MidiLearnSubMenuFollowsTheMap)
{
    EXPECT_EQ(describe(subMenuOf(menu(), "MIDI learn")),
              juce::StringArray({"Learn >", "---", "No mappings yet = Right-click a control [off]", "---",
                                 "Clear all [off]"}));
    const auto learnable = describe(subMenuOf(subMenuOf(menu(), "MIDI learn"), "Learn"));
    // Thirteen learnable parameters, and Delta is not among them.
    EXPECT_EQ(learnable.size(), 13) << "every automatable parameter";
    EXPECT_FALSE(learnable.contains("Delta"));

    learnController(processor, "output", 7);
    learnController(processor, "input", 1);
    // Learning is started for ratio, which adds the Cancel learn row and ticks Ratio in the Learn
    // list.
    processor.platform.midiLearn.startLearn("ratio");

    const auto rows = menu();
    EXPECT_TRUE(describe(rows).contains("MIDI learn = 2 CC >"));
    const auto& midi = subMenuOf(rows, "MIDI learn");
    // CC 1 Input comes before CC 7 Output although output was learned first.
    EXPECT_EQ(describe(midi),
              juce::StringArray({"Learn >", "Cancel learn = Ratio", "---", "Forget CC 1  Input",
                                 "Forget CC 7  Output", "---", "Clear all"}));
    const auto learn = describe(subMenuOf(midi, "Learn"));
    EXPECT_TRUE(learn.contains("Input = CC 1"));
    EXPECT_TRUE(learn.contains("Ratio [x]"));
    EXPECT_EQ(tipOf(midi, "Forget CC 7  Output"),
              utf8("FORGET \xc2\xb7 removes this controller from the control"));

    // midi refers into rows, so each choice acts on the menu as it was built before these calls.
    choose(midi, "Forget CC 1  Input");
    EXPECT_EQ(processor.platform.midiLearn.ccForParameter("input"), -1);
    choose(midi, "Cancel learn");
    EXPECT_TRUE(processor.platform.midiLearn.learnTargetId().isEmpty());
    // Choosing a parameter in the Learn list starts learning it.
    choose(subMenuOf(midi, "Learn"), "Mix");
    EXPECT_EQ(processor.platform.midiLearn.learnTargetId(), "mix");
    // Clear all removes every mapping and also ends the learn started just before it.
    choose(midi, "Clear all");
    EXPECT_TRUE(processor.platform.midiLearn.mappings().empty());
    EXPECT_TRUE(processor.platform.midiLearn.learnTargetId().isEmpty());
}

TEST_F(MainMenu, EditorRowsDoNothingOnceTheEditorIsGone)
{
    // mix is moved off its default, so a working Init preset would show.
    setPlain(processor, "mix", 40.0f);
    const auto rows = menu();
    const bool tooltipsBefore = orbel::settings::get()->getBoolValue("tooltips", true);
    // The rows were built while the editor lived; each editor row chosen after this must leave the
    // processor and the settings as they were.
    editor.reset();

    for (const auto* row :
         {"Init preset", "Tooltips", "Show hidden presets", "SC listen", "Copy system info"})
        choose(rows, row);
    choose(subMenuOf(rows, "UI size"), "200 %");
    EXPECT_EQ(plainOf(processor, "mix"), 40.0f);
    EXPECT_EQ(orbel::settings::get()->getBoolValue("tooltips", true), tooltipsBefore);
    EXPECT_FALSE(marqen::readShowHiddenPresets());
    EXPECT_EQ(plainOf(processor, "sclisten"), 0.0f);
    // The 200 % choice stores nothing, so the scale keeps its starting value of 0.
    EXPECT_FLOAT_EQ(processor.platform.uiScale.load(), 0.0f);

    choose(rows, "Check for updates"); // touches no editor, so it still works
    EXPECT_TRUE(orbel::settings::get()->getBoolValue("checkForUpdates", true));
    orbel::settings::get()->setValue("checkForUpdates", false);
}

TEST_F(MainMenu, InitAndSystemInfoRows)
{
    setPlain(processor, "mix", 40.0f);
    choose(menu(), "Init preset");
    // The pumps let any work the row posts run before the check.
    pump(100);
    EXPECT_EQ(plainOf(processor, "mix"), 100.0f);
    EXPECT_TRUE(marqen::readRecentPresets().isEmpty());

    // Emptying the clipboard first means the "Host: " text can only come from the row.
    juce::SystemClipboard::copyTextToClipboard({});
    choose(menu(), "Copy system info");
    EXPECT_TRUE(juce::SystemClipboard::getTextFromClipboard().contains("Host: "))
        << juce::SystemClipboard::getTextFromClipboard();
}

TEST_F(MainMenu, OpensAtTheMenuKeyInTheKitLook)
{
    editor->setVisible(true);
    editor->addToDesktop(0);
    learnController(processor, "output", 7);
    editor->showMainMenu(); // looked at at once: an unfocused test display soon takes it away again

    juce::Component* window = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    // Finds the popup among the desktop's components by its name "menu".
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i)->getName() == "menu")
            window = desktop.getComponent(i);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->getWidth(), 236);
    // The popup shares the editor's look and feel.
    EXPECT_EQ(&window->getLookAndFeel(), &editor->getLookAndFeel());
    writeRender(window->createComponentSnapshot(window->getLocalBounds(), true, 2.0f), "main_menu");

    // dismissAllActiveMenus returns true only when a menu was open. Asking for a control menu with
    // an unknown id opens none.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    pump();
    editor->showControlMenu("nonsense");
    pump();
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}
