// The product editor on a real processor, in this process: size and scale, shortcuts, the listen modes on
// close, the quick start at the first opening, overlays, and a render to look at.
#include "PanelControlTestSupport.h"
#include "editor/PanelControl.h"
#include "editor/SolkEditor.h"
#include "editor/UiScale.h"
#include "processor/PresetStoreLists.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"
#include "support/GestureLog.h"
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

// SolkEditorTestAccess gives the tests direct reach into the editor's members, so they can check
// the overlay, scale, link and pending-result state without going through the UI. Each accessor
// returns a pointer, a reference or a flag, except setPendingResult, which writes.
struct SolkEditorTestAccess
{
    static orbel::TopBar& topBar(SolkEditor& e) { return e.topBar; }
    static SolkEditor::View& view(SolkEditor& e) { return e.view; }
    static float uiScale(const SolkEditor& e) { return e.uiScale; }
    static orbel::GlassOverlay* overlay(const SolkEditor& e) { return e.overlay.get(); }
    // The open checks test only whether the editor's pointer is non-null. The late-close tests
    // call them after pump, so they show whether the editor itself has cleared the pointer.
    static bool browserOpen(const SolkEditor& e) { return e.presetBrowser != nullptr; }
    static solk::ui::PresetBrowser* browser(const SolkEditor& e) { return e.presetBrowser; }
    static marqen::ui::QuickStartPanel* quickStart(const SolkEditor& e) { return e.quickStart; }
    static bool aboutOpen(const SolkEditor& e) { return e.aboutCard != nullptr; }
    static bool quickStartOpen(const SolkEditor& e) { return e.quickStart != nullptr; }
    static orbel::online::EditorLink& link(SolkEditor& e) { return e.link; }
    // This installs the receiver that the link handlers give the next check result to, so the
    // check-result test can capture what a waiting card would be shown.
    static void setPendingResult(SolkEditor& e, std::function<void(const juce::String&)> f)
    {
        e.pendingResult = std::move(f);
    }
    static bool hasPendingResult(const SolkEditor& e) { return e.pendingResult != nullptr; }
    static bool hasTooltipWindow(const SolkEditor& e) { return e.tooltipWindow != nullptr; }
    static marqen::ui::SolkPanel& panel(SolkEditor& e) { return e.panel; }
};

namespace
{
using Access = SolkEditorTestAccess;

// This runs the message loop for 20 ms so that posted work is delivered: the top bar's button
// clicks, state change messages and the overlays' late closes. Tests that need such an effect call
// it after the action. The polling loops call it again and again up to a fixed count.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// This converts the normalised value back to the parameter's own range, so a Mix of 40 reads as 40
// and not as a fraction. The id must name an existing parameter, because getParameter's result is
// used unchecked.
float plainOf(SolkProcessor& p, const char* id)
{
    auto* parameter = p.apvts.getParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

// The value change sits inside one begin/end gesture, so the host and the undo history see one
// complete edit. Two calls in a row give two undo steps, and the shortcut and undo tests count on
// that.
void drag(SolkProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter(id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    parameter->endChangeGesture();
}

// commandModifier is Cmd on macOS and Ctrl elsewhere in JUCE, so one test covers both platforms'
// shortcuts.
juce::KeyPress ctrl(int key, bool shift = false)
{
    int modifiers = juce::ModifierKeys::commandModifier;
    if (shift)
        modifiers |= juce::ModifierKeys::shiftModifier;
    return juce::KeyPress(key, juce::ModifierKeys(modifiers), 0);
}

// The home is declared before the processor, so it is built first and destroyed last. The settings
// written in the constructor body are set after both members exist.
struct SolkEditorTest : testing::Test
{
    SolkEditorTest()
    {
        // No update check goes to the network from these tests; the quick start is asked for explicitly.
        orbel::settings::get()->setValue("checkForUpdates", false);
        // Both settings start off here. The quick start test removes or sets quickStartAtStartup
        // itself when it wants the panel.
        orbel::settings::get()->setValue("quickStartAtStartup", false);
    }

    TemporaryHome home;
    SolkProcessor processor;
};
} // namespace

// A stored scale is clamped first. Only a result above 1 is then fitted to the work area. In the
// cases, 0 and -3 give 1.0 and 0.5 rises to 0.75. 7.0 on a 3840 by 2160 area ends at 2.0. On 1920
// by 1040, 2.0 and 1.9 are brought down to 1.5 but 1.1 stays. On 1024 by 728, 1.25 falls back to
// 1.0, while 0.8 skips fitting and stays 0.8.
TEST(UiScale, ClampAndFitToTheWorkArea)
{
    struct Case
    {
        float stored;
        juce::Rectangle<int> workArea;
        float expected;
    };
    const Case cases[] = {
        {0.0f, {1920, 1040}, 1.0f},  {-3.0f, {1920, 1040}, 1.0f}, {0.8f, {1024, 728}, 0.8f},
        {0.5f, {1920, 1040}, 0.75f}, {2.0f, {1920, 1040}, 1.5f},  {1.25f, {1024, 728}, 1.0f},
        {1.1f, {1920, 1040}, 1.1f},  {7.0f, {3840, 2160}, 2.0f},  {1.9f, {1920, 1040}, 1.5f},
    };
    for (const auto& c : cases)
    {
        auto s = marqen::ui::clampUiScale(c.stored);
        if (s > 1.0f)
            s = marqen::ui::fitUiScale(s, c.workArea);
        EXPECT_FLOAT_EQ(s, c.expected) << c.stored << " on " << c.workArea.toString();
    }
}

TEST_F(SolkEditorTest, OpensAtTheStoredScaleAndStoresOnlyHostResizes)
{
    struct Case
    {
        float stored;
        int width, height;
    };
    // The design size is 1000 by 339, scaled and rounded. A stored 0 opens at 1.0. 0.8 gives 800
    // by 271 (271.2), and 1.1 gives 1100 by 373 (372.9).
    for (const auto& c : {Case{0.0f, 1000, 339}, Case{0.8f, 800, 271}, Case{1.1f, 1100, 373}})
    {
        processor.platform.setUiScale(c.stored);
        SolkEditor editor(processor);
        EXPECT_EQ(editor.getWidth(), c.width) << c.stored;
        EXPECT_EQ(editor.getHeight(), c.height) << c.stored;
        // The view keeps the design bounds at every scale. Only its transform changes, so its
        // children lay out in design pixels.
        EXPECT_EQ(Access::view(editor).getBounds(), juce::Rectangle<int>(0, 0, 1000, 339));
        EXPECT_FLOAT_EQ(processor.platform.uiScale.load(), c.stored) << "opening stores nothing";
    }

    SolkEditor editor(processor);
    // With the second argument false, this resize leaves the 1.1 stored by the last loop case
    // untouched.
    editor.applyUiScale(1.5f, false);
    EXPECT_EQ(editor.getBounds().getWidth(), 1500);
    EXPECT_EQ(editor.getHeight(), 508) << "508.5 rounds to even";
    EXPECT_FLOAT_EQ(processor.platform.uiScale.load(), 1.1f) << "its own resize stores nothing";

    // A host's size before the editor is on screen is provisional: the design follows it, nothing is stored.
    editor.applyUiScale(0.9f, false);
    editor.setSize(800, 271);
    // The view's transform follows the host size, 800 / 1000 = 0.8. The editor's own uiScale keeps
    // the 0.9 last applied, and that is the size it returns to once on screen.
    EXPECT_EQ(Access::view(editor).getTransform().mat00, 0.8f);
    EXPECT_FLOAT_EQ(Access::uiScale(editor), 0.9f);
    EXPECT_FLOAT_EQ(processor.platform.uiScale.load(), 1.1f) << "a size given before it is on screen";

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    editor.addToDesktop(0);
    editor.setVisible(true);
    // This polls for up to 100 pumps for the editor to take back 0.9 × 1000 = 900 pixels.
    for (int look = 0; look < 100 && editor.getWidth() != 900; ++look)
        pump();
    EXPECT_EQ(editor.getWidth(), 900) << "on screen it takes back its own size";
    // Once the editor is on screen, a host resize counts. 1250 / 1000 = 1.25 becomes the editor's
    // scale, the stored scale and the view's transform.
    editor.setSize(1250, 424);
    EXPECT_FLOAT_EQ(Access::uiScale(editor), 1.25f);
    EXPECT_FLOAT_EQ(processor.platform.uiScale.load(), 1.25f);
    EXPECT_EQ(Access::view(editor).getTransform().mat00, 1.25f);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    // The limits match the clamp range of the UiScale test: 750 = 0.75 × 1000, 2000 = 2 × 1000,
    // and 678 = 2 × 339. The fixed ratio keeps every size on the design's aspect.
    EXPECT_EQ(constrainer->getMinimumWidth(), 750);
    EXPECT_EQ(constrainer->getMaximumWidth(), 2000);
    EXPECT_EQ(constrainer->getMaximumHeight(), 678);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1000.0 / 339.0);
}

TEST_F(SolkEditorTest, ShortcutsAndTopBarKeysReachTheStateManager)
{
    SolkEditor editor(processor);
    // Mix starts at 100, as the second undo below shows. The two drags leave a history of 100 → 40
    // → 20.
    drag(processor, "mix", 40.0f);
    drag(processor, "mix", 20.0f);

    EXPECT_TRUE(editor.keyPressed(ctrl('Z')));
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 40.0f);
    // The lowercase key also undoes, which takes the first step back to 100. Then Ctrl+Shift+Z and
    // Ctrl+Y each redo one step: to 40, then to 20.
    EXPECT_TRUE(editor.keyPressed(ctrl('z')));
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 100.0f);
    EXPECT_TRUE(editor.keyPressed(ctrl('Z', true)));
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 40.0f);
    EXPECT_TRUE(editor.keyPressed(ctrl('Y')));
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 20.0f);

    auto& bar = Access::topBar(editor);
    // Button::triggerClick delivers the click asynchronously, so each bar click needs a pump
    // before its effect on Mix can be read.
    bar.undoKey.triggerClick();
    pump();
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 40.0f);
    bar.redoKey.triggerClick();
    pump();
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 20.0f);

    // Unbound combinations must return false so the key goes on to the host. This includes a bare
    // 'z' with no modifier. None of them may touch the history.
    for (const auto& unused : {ctrl('Y', true), ctrl('C'), juce::KeyPress('z'), ctrl('V')})
        EXPECT_FALSE(editor.keyPressed(unused)) << unused.getTextDescription();
    EXPECT_FLOAT_EQ(plainOf(processor, "mix"), 20.0f);

    // Ctrl+Shift+C is handled, and the copy key shows its confirmation text.
    EXPECT_TRUE(editor.keyPressed(ctrl('C', true)));
    EXPECT_EQ(bar.copyKey.getButtonText(), "COPIED");

    // The bar follows the state manager's change messages.
    bar.slotBKey.triggerClick();
    // The bar's slot and undo-key state are updated only after pump delivers the state manager's
    // change message.
    pump();
    EXPECT_EQ(processor.platform.getCurrentSlot(), 1);
    EXPECT_EQ(bar.getSlot(), 1);
    EXPECT_TRUE(bar.undoKey.isEnabled());
}

TEST_F(SolkEditorTest, ClosingSwitchesListenModesOffInOneGestureEach)
{
    auto* delta = processor.apvts.getParameter("delta");
    GestureLog log;
    {
        SolkEditor editor(processor);
        // The listener is added after the mode is switched on, so the log holds only what the
        // editor sends while it is being destroyed.
        processor.setListenMode("delta", true);
        processor.addListener(&log);
    }
    processor.removeListener(&log);
    const auto index = juce::String(delta->getParameterIndex());
    // For a delta parameter at index 3, the log would read "begin 3|set 3 0|end 3": one gesture
    // that sets the value to 0 and ends.
    EXPECT_EQ(log.events.joinIntoString("|"), "begin " + index + "|set " + index + " 0|end " + index);
    // A normalised value below 0.5 means the listen mode is off.
    EXPECT_LT(delta->getValue(), 0.5f);

    // With no listen mode on, closing must send nothing at all, not even an empty gesture.
    GestureLog quiet;
    {
        SolkEditor editor(processor);
        processor.addListener(&quiet);
    }
    processor.removeListener(&quiet);
    EXPECT_TRUE(quiet.events.isEmpty()) << quiet.events.joinIntoString("|");
}

// The host closes the editor while a knob is held: the drag ends with it, for the host and for the undo
// history, so the later edits of that knob are undone one by one and then the drag.
TEST_F(SolkEditorTest, ADragCutShortByClosingTheEditorEndsWithIt)
{
    auto* mix = processor.apvts.getParameter("mix");
    GestureLog log;
    float dragged = 0.0f;
    {
        SolkEditor editor(processor);
        auto& knob = *Access::panel(editor).controlFor("mix");
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        // Pressing at the knob's centre and moving 25 pixels down turns Mix down from 100. The
        // mouse-up never comes, because the editor closes while the knob is held.
        knob.mouseDown(paneltest::mouseAt(knob, centre));
        knob.mouseDrag(paneltest::mouseAt(knob, centre.translated(0.0f, 25.0f)));
        dragged = plainOf(processor, "mix");
        ASSERT_LT(dragged, 100.0f) << "the drag turned Mix down";
        // The listener is added after the drag has started, so only the gesture end sent on close
        // is logged.
        processor.addListener(&log);
    }
    processor.removeListener(&log);
    EXPECT_TRUE(log.events.contains("end " + juce::String(mix->getParameterIndex())))
        << "the host never heard the drag end: " << log.events.joinIntoString("|");

    drag(processor, "mix", 60.0f);
    drag(processor, "mix", 20.0f);
    // The undos trace back through 100 → dragged → 60 → 20. The first undo gives 60, the second
    // gives the dragged value, and the third gives 100. That is possible only if the cut drag was
    // closed as one step before the later edits.
    for (const float undone : {60.0f, dragged, 100.0f})
    {
        processor.platform.undo();
        EXPECT_FLOAT_EQ(plainOf(processor, "mix"), undone);
    }
}

// The quick start opens once the editor is on screen, at the first start or when asked for at every opening;
// an editor that never comes on screen leaves it, and the first start, for the next one.
TEST_F(SolkEditorTest, QuickStartOnlyAtTheFirstOpeningUnlessAskedFor)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    // This puts the editor in its own desktop window and pumps until the quick start opens, giving
    // up after 100 pumps. For the editor that must not open it, the loop runs all 100 pumps, so a
    // late opening would still be seen.
    const auto putOnScreen = [](SolkEditor& editor)
    {
        editor.addToDesktop(0);
        editor.setVisible(true);
        for (int look = 0; look < 100 && !Access::quickStartOpen(editor); ++look)
            pump();
    };
    // With the key removed, the next on-screen opening counts as the first start.
    orbel::settings::get()->removeValue("quickStartAtStartup");
    {
        SolkEditor editor(processor);
        // Ten pumps give any posted opening the chance to happen while the editor is in no window.
        for (int look = 0; look < 10; ++look)
            pump();
        EXPECT_FALSE(Access::quickStartOpen(editor)) << "not while the editor is in no window";
        EXPECT_FALSE(orbel::settings::get()->containsKey("quickStartAtStartup"));
        putOnScreen(editor);
        EXPECT_TRUE(Access::quickStartOpen(editor));
        // Once the panel has opened, the key is written as false, so the next editor opens without
        // it.
        EXPECT_FALSE(orbel::settings::get()->getBoolValue("quickStartAtStartup", true));
    }
    {
        SolkEditor editor(processor);
        putOnScreen(editor);
        EXPECT_EQ(Access::overlay(editor), nullptr);
    }
    // With the key true the panel opens every time, unless another overlay is already open.
    orbel::settings::get()->setValue("quickStartAtStartup", true);
    {
        SolkEditor editor(processor);
        editor.showPresetBrowser(true);
        putOnScreen(editor);
        EXPECT_TRUE(Access::browserOpen(editor)) << "a browser opened first keeps the quick start away";
        EXPECT_FALSE(Access::quickStartOpen(editor));
    }
    {
        SolkEditor editor(processor);
        putOnScreen(editor);
        EXPECT_TRUE(Access::quickStartOpen(editor)) << "asked for at every opening";
    }
}

TEST_F(SolkEditorTest, OneOverlayAtATimeAtItsScale)
{
    SolkEditor editor(processor);
    auto& bar = Access::topBar(editor);

    // The name in the top bar opens the browser. A second press closes it, as the end of this test
    // shows.
    bar.onName();
    ASSERT_TRUE(Access::browserOpen(editor));
    auto* overlay = Access::overlay(editor);
    // The browser's overlay is 1250 by 424 at a transform of 0.8, which is 1000 by 339.2 in view
    // pixels. It is a child of the view, so it also takes the view's scale.
    EXPECT_EQ(overlay->getBounds(), juce::Rectangle<int>(0, 0, 1250, 424));
    EXPECT_FLOAT_EQ(overlay->getTransform().mat00, 0.8f);
    EXPECT_EQ(overlay->getParentComponent(), &Access::view(editor));

    // Opening the about card replaces the browser, because only one overlay is held at a time.
    editor.showAbout();
    EXPECT_FALSE(Access::browserOpen(editor));
    EXPECT_TRUE(Access::aboutOpen(editor));
    // The card has its own scale: 1333 by 452 at 0.75 is 999.75 by 339 in the view.
    EXPECT_EQ(Access::overlay(editor)->getBounds(), juce::Rectangle<int>(0, 0, 1333, 452));
    EXPECT_FLOAT_EQ(Access::overlay(editor)->getTransform().mat00, 0.75f);
    // showAbout does not toggle. A second call leaves the card open.
    editor.showAbout();
    EXPECT_TRUE(Access::aboutOpen(editor));

    editor.showQuickStart(true);
    auto* quickStartOverlay = Access::overlay(editor);
    // Showing an overlay that is already open keeps the same overlay object and does not build a
    // new one.
    editor.showQuickStart(true);
    EXPECT_EQ(Access::overlay(editor), quickStartOverlay) << "opening the open overlay changes nothing";
    // This call closes only the browser, which is not open here. The quick start is left as it is.
    editor.showPresetBrowser(false);
    EXPECT_TRUE(Access::quickStartOpen(editor)) << "closing the browser leaves other overlays alone";
    editor.showQuickStart(false);
    EXPECT_EQ(Access::overlay(editor), nullptr);

    bar.onName();
    bar.onName();
    EXPECT_EQ(Access::overlay(editor), nullptr) << "the name toggles the browser";
}

TEST_F(SolkEditorTest, ContentsLoadAndCloseThemselvesOnALaterTurn)
{
    SolkEditor editor(processor);
    editor.showQuickStart(true);
    // Choosing loads the preset at once but only posts the panel's close. The pump is what removes
    // it.
    Access::quickStart(editor)->choose();
    EXPECT_EQ(processor.platform.getPresetName(), "Vocal Warmth");
    EXPECT_TRUE(Access::quickStartOpen(editor)) << "the panel is not deleted inside its own handler";
    pump();
    EXPECT_EQ(Access::overlay(editor), nullptr);
    // The chosen preset is also recorded in the recent-presets list under the entry shown.
    EXPECT_TRUE(marqen::readRecentPresets().contains("F:Vocal Warmth"));

    editor.showQuickStart(true);
    // The button is found by its name among the panel's children. triggerClick is asynchronous, so
    // the swap happens in the pump that follows.
    for (auto* child : Access::quickStart(editor)->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button != nullptr && button->getName() == "BROWSE ALL")
            button->triggerClick();
    pump();
    EXPECT_FALSE(Access::quickStartOpen(editor));
    ASSERT_TRUE(Access::browserOpen(editor)) << "browse all swaps the quick start for the browser";

    auto* browser = Access::browser(editor);
    // Down and then Return load a different preset at once. The browser stays open until the pump
    // delivers its close.
    browser->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    browser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_NE(processor.platform.getPresetName(), "Vocal Warmth");
    EXPECT_TRUE(Access::browserOpen(editor));
    pump();
    EXPECT_EQ(Access::overlay(editor), nullptr);

    editor.showPresetBrowser(true);
    // Escape posts the browser's close. showAbout then replaces the browser before that close is
    // delivered, and the card has to survive it.
    Access::browser(editor)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    editor.showAbout();
    pump();
    EXPECT_TRUE(Access::aboutOpen(editor)) << "a late close of the browser leaves the card open";
}

// The overlay's own close request (Escape, its close button, a click beside the panel) runs on a later turn;
// by then another overlay may be open, and that one stays.
TEST_F(SolkEditorTest, ALateCloseOfAReplacedOverlayLeavesTheNewOneOpen)
{
    using Open = std::function<void(SolkEditor&)>;
    using Request = std::function<void(orbel::GlassOverlay&)>;
    const Open browser = [](SolkEditor& e) { e.showPresetBrowser(true); };
    const Open about = [](SolkEditor& e) { e.showAbout(); };
    const Open quickStart = [](SolkEditor& e) { e.showQuickStart(true); };
    // Opening the quick start and then the card gives a new card object. So a posted close from
    // the first card meets an overlay of the same kind that is not the one that asked.
    const Open anotherAbout = [](SolkEditor& e)
    {
        e.showQuickStart(true);
        e.showAbout();
    };
    const Request escape = [](orbel::GlassOverlay& o)
    { o.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); };
    // This calls the close button's handler directly, the same path a real click would take.
    const Request closeButton = [](orbel::GlassOverlay& o) { o.getCloseButton().onClick(); };
    const Request clickBeside = [](orbel::GlassOverlay& o)
    {
        const juce::Point<float> at(1.0f, 1.0f);
        // The point (1, 1) is in the overlay's own coordinates. It lies beside the centred panel,
        // so the press counts as a click outside the content. The overlay is both the event's
        // component and its originator.
        o.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0, 0, 0,
                                     &o, &o, {}, at, {}, 1, false));
    };
    struct Case
    {
        const char* name;
        Open first;
        Request close;
        Open second;
    };
    for (const auto& c : {Case{"browser, then the card", browser, escape, about},
                          Case{"card, then the quick start", about, closeButton, quickStart},
                          Case{"quick start, then the browser", quickStart, clickBeside, browser},
                          Case{"card, then another card", about, closeButton, anotherAbout}})
    {
        SolkEditor editor(processor);
        // In each case the first overlay's close request is made, then a second overlay opens
        // before the pump. The request must close only the overlay that made it.
        c.first(editor);
        ASSERT_NE(Access::overlay(editor), nullptr) << c.name;
        c.close(*Access::overlay(editor));
        c.second(editor);
        auto* second = Access::overlay(editor);
        ASSERT_NE(second, nullptr) << c.name;
        pump();
        ASSERT_EQ(Access::overlay(editor), second) << c.name;

        // The same kind of request from the new overlay, delivered on the next turn, does close
        // it.
        c.close(*second);
        pump();
        EXPECT_EQ(Access::overlay(editor), nullptr) << c.name << ": its own close still closes it";
    }
}

TEST_F(SolkEditorTest, ALateCloseOfAReplacedBrowserOrQuickStartLeavesTheNewOneOpen)
{
    using Show = std::function<void(SolkEditor&, bool)>;
    using Shown = std::function<juce::Component*(const SolkEditor&)>;
    struct Case
    {
        const char* name;
        Show show;
        Shown shown;
        juce::KeyPress closeKey;
    };
    // The browser closes on Escape. The quick start closes on Return, which also picks its tile.
    const Case cases[] = {
        {"browser", [](SolkEditor& e, bool show) { e.showPresetBrowser(show); },
         [](const SolkEditor& e) -> juce::Component* { return Access::browser(e); },
         juce::KeyPress(juce::KeyPress::escapeKey)},
        {"quick start", [](SolkEditor& e, bool show) { e.showQuickStart(show); },
         [](const SolkEditor& e) -> juce::Component* { return Access::quickStart(e); },
         juce::KeyPress(juce::KeyPress::returnKey)},
    };
    for (const auto& c : cases)
    {
        SolkEditor editor(processor);
        c.show(editor, true);
        auto* first = c.shown(editor);
        ASSERT_NE(first, nullptr) << c.name;
        // The close is posted. Hiding and showing again before the pump builds a new browser or
        // quick start, and the posted close must not reach it.
        first->keyPressed(c.closeKey); // posts its close
        c.show(editor, false);
        c.show(editor, true);
        auto* second = c.shown(editor);
        ASSERT_NE(second, nullptr) << c.name;
        pump();
        EXPECT_EQ(c.shown(editor), second)
            << c.name << ": the first one's late close leaves the new one open";

        second->keyPressed(c.closeKey);
        pump();
        EXPECT_EQ(c.shown(editor), nullptr) << c.name << ": its own close still closes it";
    }
}

// BROWSE ALL swaps the quick start for the browser on a later turn; by then the quick start may have been
// replaced, and what replaced it stays.
TEST_F(SolkEditorTest, ALateBrowseAllOfAReplacedQuickStartLeavesTheNewOverlayOpen)
{
    // This calls onClick directly, so the swap request is posted just as it is from inside the
    // click handler, without triggerClick's own extra turn. The replacement can then come before
    // the swap is delivered.
    const auto pressBrowseAll = [](marqen::ui::QuickStartPanel& panel)
    {
        for (auto* child : panel.getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getName() == "BROWSE ALL")
                button->onClick(); // as its click handler runs
    };
    using Open = std::function<void(SolkEditor&)>;
    struct Case
    {
        const char* name;
        Open replace;
        bool quickStartShown;
        bool aboutShown;
    };
    // The flags give the overlay that must be left after the pump. The card replaces the quick
    // start in the first case. In the second, a new quick start is open and the browser is not.
    const Case cases[] = {
        {"by the about card", [](SolkEditor& e) { e.showAbout(); }, false, true},
        {"by another quick start",
         [](SolkEditor& e)
         {
             e.showQuickStart(false);
             e.showQuickStart(true);
         },
         true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SolkEditor editor(processor);
        editor.showQuickStart(true);
        ASSERT_NE(Access::quickStart(editor), nullptr);
        pressBrowseAll(*Access::quickStart(editor));
        c.replace(editor);
        auto* replacement = Access::overlay(editor);
        ASSERT_NE(replacement, nullptr);
        pump();
        EXPECT_EQ(Access::overlay(editor), replacement);
        EXPECT_FALSE(Access::browserOpen(editor)) << "no browser in its place";
        EXPECT_EQ(Access::quickStartOpen(editor), c.quickStartShown);
        EXPECT_EQ(Access::aboutOpen(editor), c.aboutShown);

        if (c.quickStartShown)
        {
            // The new quick start's own BROWSE ALL must still swap it for the browser. Only the
            // stale request is dropped.
            pressBrowseAll(*Access::quickStart(editor));
            pump();
            EXPECT_TRUE(Access::browserOpen(editor)) << "its own browse all still opens the browser";
        }
    }
}

TEST_F(SolkEditorTest, ACheckResultGoesToTheWaitingCardOnceThenToAnAlert)
{
    SolkEditor editor(processor);
    editor.showAbout();
    juce::StringArray received;
    // This acts as the receiver an about card installs while it waits for an update check's
    // result.
    Access::setPendingResult(editor, [&](const juce::String& text) { received.add(text); });

    orbel::online::UpdateInfo info;
    info.latest = "1.2.0";
    auto& modals = *juce::ModalComponentManager::getInstance();
    // The waiting receiver gets the text once and is then cleared. An update notice also opens a
    // modal alert, so the alert count is 1.
    Access::link(editor).onUpdateAvailable(info);
    EXPECT_EQ(received, juce::StringArray("Version 1.2.0 is available."));
    EXPECT_FALSE(Access::hasPendingResult(editor));
    EXPECT_EQ(modals.getNumModalComponents(), 1) << "the update alert opens as well";
    // With no receiver left, this message goes only to a second alert. The received list stays at
    // one entry.
    Access::link(editor).onMessage("up to date");
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(modals.getNumModalComponents(), 2) << "a result nobody waits for goes to an alert";

    Access::setPendingResult(editor, [&](const juce::String& text) { received.add(text); });
    // Closing the overlay clears a receiver that is still waiting, so a later result cannot reach
    // a card that is gone.
    editor.closeOverlay();
    EXPECT_FALSE(Access::hasPendingResult(editor)) << "closing the card forgets the receiver";

    // An alert left open would outlive the framework's shutdown.
    modals.cancelAllModalComponents();
    pump();
}

// Outside a plug-in client the processor's wrapper type is the undefined one, which names the CLAP module.
TEST_F(SolkEditorTest, TheClapHostWindowsScaleIsPinnedOnceAndOnlyForClap)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    const juce::Identifier pinned("customPlatformScaleFactor");
    // This places the editor inside a window component that plays the host's part and reads the
    // window's pinned property. It then detaches the editor before the editor goes out of scope.
    // The window is 1000 by 339, the editor's size at scale 1.
    const auto pinsOnOpening = [&](SolkProcessor& owner, juce::Component& hostWindow)
    {
        hostWindow.setSize(1000, 339);
        hostWindow.addToDesktop(0);
        SolkEditor editor(owner);
        hostWindow.addAndMakeVisible(editor);
        const auto factor = hostWindow.getProperties()[pinned];
        hostWindow.removeChildComponent(&editor);
        return factor;
    };

    juce::Component clapWindow;
    // When the window has no factor of its own, the editor writes 1.0.
    EXPECT_EQ(pinsOnOpening(processor, clapWindow), juce::var(1.0f));

    juce::Component windowWithItsOwnFactor;
    windowWithItsOwnFactor.getProperties().set(pinned, 2.0f);
    // A factor the window already has is kept as it is.
    EXPECT_EQ(pinsOnOpening(processor, windowWithItsOwnFactor), juce::var(2.0f));

    // Only processors made after this call take the VST3 type. Resetting the type right away keeps
    // later processors at the undefined type. A VST3 editor leaves the property unset, so it reads
    // as a void var.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
    SolkProcessor vst3Processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    juce::Component vst3Window;
    EXPECT_TRUE(pinsOnOpening(vst3Processor, vst3Window).isVoid());
}

TEST_F(SolkEditorTest, TooltipsFollowTheSetting)
{
    // The editor reads the setting when it is built, so the tooltip window starts absent.
    // setTooltipsVisible then creates it and deletes it again.
    orbel::settings::get()->setValue("tooltips", false);
    SolkEditor editor(processor);
    EXPECT_FALSE(Access::hasTooltipWindow(editor));
    editor.setTooltipsVisible(true);
    EXPECT_TRUE(Access::hasTooltipWindow(editor));
    editor.setTooltipsVisible(false);
    EXPECT_FALSE(Access::hasTooltipWindow(editor));
}

TEST_F(SolkEditorTest, RendersToLookAt)
{
    SolkEditor editor(processor);
    const auto snapshot = [&editor]
    { return editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f); };
    // Where a component of the editor lies in the editor's pixels.
    const auto placeOf = [&editor](juce::Component& c)
    { return editor.getLocalArea(&c, c.getLocalBounds().toFloat()).getSmallestIntegerContainer(); };

    editor.refreshPresetBar();
    // The first snapshot shows Mix at its starting value of 100. The drag to 50 changes only the
    // knob.
    const auto before = snapshot();
    drag(processor, "mix", 50.0f);
    editor.refreshPresetBar();
    auto image = snapshot();
    ASSERT_EQ(image.getWidth(), 1000);
    ASSERT_EQ(image.getHeight(), 339);
    writeRender(image, "editor_x1");

    // The top bar's texts over its strip, the panel's art below it, and the mix knob turned to 50 %: the
    // only change to the panel is inside that knob.
    EXPECT_GT(pixels::edgeCount(image, {0, 0, 1000, 40}), 200) << "the top bar's keys and preset name";
    EXPECT_GT(pixels::brightness(image, {0, 40, 1000, 299}), 0.05f) << "the panel's art";
    juce::Component& mix = *Access::panel(editor).controlFor("mix");
    const auto mixKnob = placeOf(mix);
    // This is the smallest box around the panel pixels that moved further than near's tolerance of
    // 24 between the two renders. It covers both where the pointer now stands and where it stood.
    const auto turned = pixels::boundsWhere(
        image, {0, 40, 1000, 299},
        [&](int x, int y) { return !pixels::near(image.getPixelAt(x, y), before.getPixelAt(x, y), 24); });
    ASSERT_FALSE(turned.isEmpty()) << "the knob shows the new value";
    EXPECT_TRUE(mixKnob.expanded(2).contains(turned)) << turned.toString() << " in " << mixKnob.toString();
    // At 50 % the pointer stands up at the top; at 100 % it stood down at the right.
    EXPECT_LT(turned.getY(), mixKnob.getCentreY() - mixKnob.getHeight() / 4) << "the pointer up top";
    EXPECT_LE(turned.getX(), mixKnob.getCentreX() + 2);
    EXPECT_GT(turned.getRight(), mixKnob.getCentreX() + mixKnob.getWidth() / 8) << "the old one at the right";
    EXPECT_GT(turned.getBottom(), mixKnob.getCentreY()) << "the old one down low";

    editor.applyUiScale(1.5f, false);
    const auto large = snapshot();
    writeRender(large, "editor_x1_5");
    ASSERT_EQ(large.getWidth(), 1500);
    // The height is computed with the same rounding that applyUiScale is expected to use, so the
    // 508.5 case matches either way.
    ASSERT_EQ(large.getHeight(), juce::roundToInt(339 * 1.5f));
    // The same picture, half as large again: block by block as bright as at 1x.
    for (int by = 0; by < 3; ++by)
        for (int bx = 0; bx < 10; ++bx)
        {
            const juce::Rectangle<int> block(bx * 100, by * 110, 100, 110);
            EXPECT_NEAR(pixels::brightness(large, pixels::scaled(block.toFloat(), 1.5f)),
                        pixels::brightness(image, block), 0.03f)
                << block.toString();
        }

    // Each overlay: its content centred at its scale, on a panel over the veiled view.
    const auto leftStrip = pixels::scaled({0, 45, 135, 285}, 1.5f); // the logo and the switches
    ASSERT_GT(pixels::edgeCount(large, leftStrip), 300) << "the logo and the switches have sharp edges";
    struct Overlay
    {
        const char* name;
        std::function<void()> open;
        juce::Point<float> contentSize;
        float scale;
    };
    // Content sizes are in the overlay's own pixels. For example, the card is 960 by 420 at 0.75,
    // which is 720 by 315 in the view. At 1.5 that is 1080 by 472.5 in the editor, centred on x =
    // 750.
    const Overlay overlays[] = {
        {"editor_about", [&] { editor.showAbout(); }, {960, 420}, 0.75f},
        {"editor_quickstart", [&] { editor.showQuickStart(true); }, {1230, 403}, 0.8f},
        {"editor_browser", [&] { editor.showPresetBrowser(true); }, {1230, 403}, 0.8f},
    };
    for (const auto& o : overlays)
    {
        SCOPED_TRACE(o.name);
        o.open();
        const auto shown = snapshot();
        writeRender(shown, o.name);
        auto* overlay = Access::overlay(editor);
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(overlay->getNumChildComponents() > 0, true);
        juce::Component* content = nullptr;
        // The content is taken to be the child whose size is exactly the content size. If more
        // than one child matches, the last one wins.
        for (auto* child : overlay->getChildren())
            if (child->getWidth() == (int)o.contentSize.x && child->getHeight() == (int)o.contentSize.y)
                content = child;
        ASSERT_NE(content, nullptr);
        const auto place = placeOf(*content);
        const auto expected = o.contentSize * o.scale * 1.5f;
        EXPECT_NEAR(place.getWidth(), expected.x, 2.0f);
        EXPECT_NEAR(place.getHeight(), expected.y, 2.0f);
        EXPECT_NEAR(place.getCentreX(), 750.0f, 2.0f);
        EXPECT_NEAR(place.getCentreY(), large.getHeight() / 2.0f, 2.0f);

        EXPECT_GT(pixels::edgeCount(shown, place.reduced(20)), 1000) << "the content's texts";
        // Beside the panel the view shows through a dark veil.
        const auto beside = leftStrip.withWidth(juce::jmin(leftStrip.getWidth(), place.getX() - 30));
        if (beside.getWidth() > 20)
        {
            const float bare = pixels::brightness(large, beside);
            // The veil must darken the view to between half and 80 % of its brightness in the
            // unveiled large render. The view's edges must still show through it.
            EXPECT_LT(pixels::brightness(shown, beside), bare * 0.8f) << "veiled";
            EXPECT_GT(pixels::brightness(shown, beside), bare * 0.5f) << "the view still shows";
            EXPECT_GT(pixels::edgeCount(shown, beside), 100) << "the view's logo and switches";
        }
    }

    // The quick start's selected tile wears the accent outline; the others do not.
    editor.showQuickStart(true);
    auto* panel = Access::quickStart(editor);
    ASSERT_NE(panel, nullptr);
    const auto shown = snapshot();
    int outlined = 0;
    for (int i = 0; i < 6; ++i)
    {
        // There are six tiles, three to a row, in the panel's own pixels: a step of 394 across and
        // 146 down from (30, 72), each 380 by 132. Tile 4, for example, starts at (424, 218). Its
        // top two rows count as outlined when more than half of their pixels lie within 40 of the
        // accent colour.
        const juce::Rectangle<float> tile((float)(i % 3) * 394 + 30, (float)(i / 3) * 146 + 72, 380, 132);
        const auto top = editor.getLocalArea(panel, tile.withHeight(2)).getSmallestIntegerContainer();
        const bool accent = pixels::countNear(shown, top, juce::Colour(0xffe8622c), 40) > top.getWidth() / 2;
        outlined += accent ? 1 : 0;
        // The name strip starts 14 pixels into each tile and is 32 high. It must contain edges,
        // which shows that the tile's name was drawn.
        EXPECT_FALSE(
            pixels::edgeBounds(shown, editor.getLocalArea(panel, tile.withTrimmedTop(14).withHeight(32))
                                          .getSmallestIntegerContainer())
                .isEmpty())
            << "tile " << i << " shows its name";
    }
    // Exactly one tile has the accent outline, so the selection is shown once and only once.
    EXPECT_EQ(outlined, 1);
}
