/*
 * Tests the preset top bar without a window on screen: a fixture builds a visible bar and installs
 * a recorder as its cached image, so every repaint request is kept as a rectangle. The tests check
 * the keys' order, layout, callbacks and slot state, the timed COPIED flash, which repaints the
 * name field setters cause, and hit tests for tooltips and clicks over the name field and badge.
 * keys() returns the keys in child order, and the expected tables are indexed against that order.
 */
#include "uikit/TopBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace juce
{
// Declared in namespace juce so that googletest finds it by argument-dependent lookup and prints a
// failing rectangle through toString instead of as raw bytes.
template <typename T> void PrintTo(const Rectangle<T>& area, std::ostream* out)
{
    *out << area.toString();
}
} // namespace juce

namespace
{
using orbel::TopBar;
using orbel::parts::ToolKey;

// Reads the escaped byte sequences in the literals as UTF-8, so they compare equal to the text the
// bar holds.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// Records the areas a component asks to repaint, without a window on screen.
struct RepaintRecorder : juce::CachedComponentImage
{
    // One entry per invalidate call, in call order, so a test can count repaints as well as
    // compare their areas.
    std::vector<juce::Rectangle<int>> areas;

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // A whole-bar repaint is kept as a single oversized rectangle, so it counts as one entry,
        // as the setLogos check expects.
        areas.push_back({0, 0, 1 << 20, 1 << 20});
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.push_back(area);
        return true;
    }
    void releaseResources() override {}
};

struct TopBarTest : testing::Test
{
    TopBar bar{"SOLK"};
    // setCachedComponentImage hands the recorder to the bar, which owns it from SetUp on; the
    // fixture never deletes it.
    RepaintRecorder* repaints = new RepaintRecorder;

    void SetUp() override
    {
        bar.setVisible(true);
        bar.setCachedComponentImage(repaints);
        // Drops any requests made while the bar was shown and the recorder installed, so each test
        // counts only its own repaints.
        repaints->areas.clear();
    }

    // Same order as the bar's children. The layout and callback tests line up their expected
    // vectors with these indices.
    std::vector<ToolKey*> keys()
    {
        return {&bar.prevKey, &bar.nextKey,  &bar.defaultKey, &bar.saveKey, &bar.saveAsKey, &bar.undoKey,
                &bar.redoKey, &bar.slotAKey, &bar.slotBKey,   &bar.copyKey, &bar.menuKey};
    }

    // Builds a single click at the given point with the bar as both event and originating
    // component. The down time equals the event time, and the dragged flag lets a test mark the
    // gesture as a drag.
    juce::MouseEvent mouseAt(juce::Point<float> position,
                             juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                             bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return {juce::Desktop::getInstance().getMainMouseSource(),
                position,
                mods,
                juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation,
                juce::MouseInputSource::defaultRotation,
                juce::MouseInputSource::defaultTiltX,
                juce::MouseInputSource::defaultTiltY,
                &bar,
                &bar,
                now,
                position,
                now,
                1,
                dragged};
    }

    // The integer rectangle the name field repaints: x from 141 to 418 and y from 6 to 33. The hit
    // test puts 141.9 inside and 417.9 outside.
    const juce::Rectangle<int> nameFieldArea{141, 6, 277, 27};
};
} // namespace

TEST_F(TopBarTest, FreshBarShowsTheDefaultsAndTheElevenKeys)
{
    // A fresh bar sizes itself to 1000 by 40, and the layout test uses that width as its base
    // case.
    EXPECT_EQ(bar.getWidth(), 1000);
    EXPECT_EQ(bar.getHeight(), 40);
    EXPECT_EQ(bar.getPresetName(), "Default");
    EXPECT_EQ(bar.getPresetTag(), "FACTORY");
    EXPECT_TRUE(bar.getBadge().isEmpty());
    EXPECT_TRUE(bar.slotAKey.getToggleState());
    EXPECT_FALSE(bar.slotBKey.getToggleState());
    EXPECT_EQ(bar.copyKey.getButtonText(), utf8("A \xe2\x86\x92 B"));

    struct Expected
    {
        const char* name;
        bool toggleStyle;
        const char* glyph;
        float glyphHeight;
        const char* tooltip;
    };
    // Rows follow keys() order. Only the menu key has no fixed tooltip, so only its prefix is
    // checked below.
    const Expected expected[] = {
        {"prev", false, "\xe2\x80\xb9", 17,
         "PRESETS \xc2\xb7 Click the name for the list; the arrows step through."},
        {"next", false, "\xe2\x80\xba", 17,
         "PRESETS \xc2\xb7 Click the name for the list; the arrows step through."},
        {"default", false, "\xe2\x9f\xb2", 14, "LOAD DEFAULT \xc2\xb7 Back to the default preset."},
        {"SAVE", false, nullptr, 15, "SAVE \xc2\xb7 Save over your user preset, or as a new one."},
        {"SAVE AS", false, nullptr, 15, "SAVE AS \xc2\xb7 Save the current settings as a new user preset."},
        {"undo", false, "\xe2\x86\xb6", 15, "UNDO \xc2\xb7 Undo the last change (Ctrl/Cmd+Z)."},
        {"redo", false, "\xe2\x86\xb7", 15, "REDO \xc2\xb7 Redo the last undone change (Ctrl/Cmd+Y)."},
        {"A", true, nullptr, 15, "A \xc2\xb7 Settings slot A. Click to switch."},
        {"B", true, nullptr, 15, "B \xc2\xb7 Settings slot B. Click to switch."},
        {"A > B", false, nullptr, 15, "COPY \xc2\xb7 Copy the current settings to the other slot."},
        {"menu", false, "\xe2\x98\xb0", 15, nullptr},
    };
    const auto allKeys = keys();
    for (size_t i = 0; i < allKeys.size(); ++i)
    {
        auto& key = *allKeys[i];
        const auto& want = expected[i];
        SCOPED_TRACE(want.name);
        // The child index must equal the row index, which pins the order in which the bar adds its
        // keys.
        EXPECT_EQ(bar.getIndexOfChildComponent(&key), (int)i);
        EXPECT_TRUE(key.isVisible());
        EXPECT_EQ(key.getName(), want.name);
        EXPECT_EQ(key.toggleStyle, want.toggleStyle);
        EXPECT_EQ(juce::String::fromUTF8(key.glyph), juce::String::fromUTF8(want.glyph));
        EXPECT_FLOAT_EQ(key.glyphHeight, want.glyphHeight);
        if (want.tooltip != nullptr)
            EXPECT_EQ(key.getTooltip(), utf8(want.tooltip));
        else
            EXPECT_TRUE(key.getTooltip().startsWith(utf8("MENU \xc2\xb7 ")));
    }
}

TEST_F(TopBarTest, RightHandKeysFollowTheRightEdge)
{
    struct Case
    {
        int width;
        std::vector<juce::Rectangle<int>> bounds;
    };
    // The seven left keys keep these bounds at every width. Only the four right keys move with the
    // width.
    const std::vector<juce::Rectangle<int>> left{{114, 8, 22, 23}, {424, 8, 22, 23}, {452, 8, 24, 23},
                                                 {482, 8, 40, 23}, {528, 8, 54, 23}, {588, 8, 28, 24},
                                                 {622, 8, 28, 24}};
    // Going from width 1000 to 1200 moves each right key by exactly 200, from 839 to 1039 for the
    // first one, so they keep a fixed distance from the right edge.
    const Case cases[] = {
        {1000, {{839, 8, 24, 23}, {869, 8, 24, 23}, {899, 8, 52, 23}, {959, 7, 29, 25}}},
        {1200, {{1039, 8, 24, 23}, {1069, 8, 24, 23}, {1099, 8, 52, 23}, {1159, 7, 29, 25}}},
        // x0 + 739.4 = 739.9 and x0 + 799.2 = 799.7 round up; x0 + 769.3 = 769.8 as well.
        {901, {{740, 8, 24, 23}, {770, 8, 24, 23}, {800, 8, 52, 23}, {860, 7, 29, 25}}},
    };
    for (const auto& c : cases)
    {
        // setSize makes the bar lay out its keys again before their bounds are read. The height
        // stays 40.
        bar.setSize(c.width, 40);
        auto expected = left;
        // The expected list is the seven left bounds followed by the four right ones, matching
        // keys().
        expected.insert(expected.end(), c.bounds.begin(), c.bounds.end());
        const auto allKeys = keys();
        for (size_t i = 0; i < allKeys.size(); ++i)
            EXPECT_EQ(allKeys[i]->getBounds(), expected[i])
                << "width " << c.width << " key " << allKeys[i]->getName();
    }
}

TEST_F(TopBarTest, EachKeyCallsItsOwnCallbackAndEmptyCallbacksDoNothing)
{
    // With no callbacks assigned, clicking any key must simply do nothing.
    for (auto* key : keys())
        EXPECT_NO_FATAL_FAILURE(key->onClick()) << key->getName();

    std::vector<juce::String> calls;
    auto record = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    bar.onPrev = record("prev");
    bar.onNext = record("next");
    bar.onDefault = record("default");
    bar.onSave = record("save");
    bar.onSaveAs = record("saveAs");
    bar.onUndo = record("undo");
    bar.onRedo = record("redo");
    bar.onCopy = record("copy");
    bar.onMenu = record("menu");
    // The two slot keys share one callback and pass their index: 0 for A and 1 for B.
    bar.onSlot = [&calls](int slot) { calls.push_back("slot " + juce::String(slot)); };
    for (auto* key : keys())
        key->onClick();

    const std::vector<juce::String> expected{"prev", "next",   "default", "save", "saveAs", "undo",
                                             "redo", "slot 0", "slot 1",  "copy", "menu"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(bar.slotAKey.getToggleState()) << "a slot key does not toggle itself";
    EXPECT_FALSE(bar.slotBKey.getToggleState());
}

TEST_F(TopBarTest, SetSlotTogglesTheSlotKeysAndLabelsTheCopyKey)
{
    struct Case
    {
        int slot;
        bool aOn, bOn;
    };
    // The order 1, 0, 2 makes each case change the state left by the one before. An index other
    // than 0 or 1 turns both keys off but still sets the copy label.
    for (const auto& c : {Case{1, false, true}, Case{0, true, false}, Case{2, false, false}})
    {
        bar.setSlot(c.slot, "label " + juce::String(c.slot));
        EXPECT_EQ(bar.slotAKey.getToggleState(), c.aOn) << c.slot;
        EXPECT_EQ(bar.slotBKey.getToggleState(), c.bOn) << c.slot;
        EXPECT_EQ(bar.copyKey.getButtonText(), "label " + juce::String(c.slot));
    }
}

TEST_F(TopBarTest, CopiedFlashKeepsItsTimeAndThenShowsTheLatestLabel)
{
    bar.showCopied();
    EXPECT_EQ(bar.copyKey.getButtonText(), "COPIED");

    // A label set during the flash is stored but not shown, while the slot toggle changes at once.
    bar.setSlot(1, utf8("B \xe2\x86\x92 A"));
    EXPECT_EQ(bar.copyKey.getButtonText(), "COPIED");
    EXPECT_TRUE(bar.slotBKey.getToggleState());

    // The restore is scheduled on the message loop, so the loop must run past the flash for the
    // stored label to appear.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1500);
    EXPECT_EQ(bar.copyKey.getButtonText(), utf8("B \xe2\x86\x92 A"));
}

TEST(TopBarLifetime, CopiedRestoreAfterTheBarIsGoneDoesNothing)
{
    {
        // The bar is destroyed while its restore is still pending. The loop below then runs past
        // the moment the restore was due.
        TopBar bar("SOLK");
        bar.showCopied();
    }
    EXPECT_NO_FATAL_FAILURE(juce::MessageManager::getInstance()->runDispatchLoopUntil(1200));
}

TEST_F(TopBarTest, NameFieldSettersRepaintOnlyTheFieldAndOnlyOnChange)
{
    // These values equal the fresh bar's, so nothing is repainted.
    bar.setPreset("Default", "FACTORY");
    bar.setBadge({});
    EXPECT_TRUE(repaints->areas.empty());

    // Three changes here: the tag alone, then the name, then the badge. Each repaints only the
    // name field. Repeating the same badge adds nothing.
    bar.setPreset("Default", "USER");
    bar.setPreset("Vocal Glue", "USER");
    bar.setBadge("UPDATE 1.2.0");
    bar.setBadge("UPDATE 1.2.0");
    EXPECT_EQ(repaints->areas, std::vector<juce::Rectangle<int>>(3, nameFieldArea));
    EXPECT_EQ(bar.getPresetName(), "Vocal Glue");
    EXPECT_EQ(bar.getPresetTag(), "USER");

    repaints->areas.clear();
    // Null logos still count as a change and repaint the whole bar through invalidateAll, which
    // records one entry.
    bar.setLogos(nullptr, nullptr);
    EXPECT_EQ(repaints->areas.size(), 1u) << "new logos repaint the whole bar";
}

TEST_F(TopBarTest, SetUndoRedoEnablesTheTwoKeys)
{
    bar.setUndoRedo(false, true);
    EXPECT_FALSE(bar.undoKey.isEnabled());
    EXPECT_TRUE(bar.redoKey.isEnabled());
    bar.setUndoRedo(true, false);
    EXPECT_TRUE(bar.undoKey.isEnabled());
    EXPECT_FALSE(bar.redoKey.isEnabled());
}

TEST_F(TopBarTest, BadgeSitsInsideTheNameFieldAgainstItsRightEnd)
{
    // With no badge set, the badge has an empty area.
    EXPECT_TRUE(bar.badgeBounds().isEmpty());
    bar.setBadge("UPDATE 1.2.0");
    const auto badge = bar.badgeBounds();
    // The right edge lies 5 left of 417.9, the first x outside the field in the click test. A
    // height of 16 at y 11.5 spans 11.5 to 27.5.
    EXPECT_FLOAT_EQ(badge.getRight(), 412.9f);
    EXPECT_FLOAT_EQ(badge.getY(), 11.5f);
    EXPECT_FLOAT_EQ(badge.getHeight(), 16.0f);
    EXPECT_GT(badge.getWidth(), 16.0f);
    EXPECT_GT(badge.getX(), 141.9f);
}

TEST_F(TopBarTest, TooltipsAndClicksOverTheNameFieldAndTheBadge)
{
    bar.setBadge("UPDATE 1.2.0");
    // Taking the centre keeps both the tooltip lookup and the click inside the badge, whatever its
    // text width.
    const auto badge = bar.badgeBounds().getCentre();
    int nameClicks = 0, badgeClicks = 0;
    bar.onName = [&] { ++nameClicks; };
    bar.onBadge = [&] { ++badgeClicks; };

    const auto presets = utf8("PRESETS \xc2\xb7 Click the name for the list; the arrows step through.");
    const auto update =
        utf8("UPDATE \xc2\xb7 A newer version is available: what is new, and the download link.");
    struct Case
    {
        const char* where;
        juce::Point<float> position;
        juce::String tooltip;
        int nameClicks, badgeClicks;
    };
    // Each point goes through both tooltipAt and mouseUp, so the tooltip and the click must agree
    // on the area they hit.
    const Case cases[] = {
        {"name field", {200.0f, 20.0f}, presets, 1, 0},
        {"field's left edge", {141.9f, 6.5f}, presets, 1, 0},
        {"one past the right edge", {417.9f, 20.0f}, {}, 0, 0},
        {"badge", badge, update, 0, 1},
        {"logo", {20.0f, 20.0f}, {}, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Reset so that each row's counts reflect only its own click.
        nameClicks = badgeClicks = 0;
        EXPECT_EQ(bar.tooltipAt(c.position), c.tooltip) << c.where;
        bar.mouseUp(mouseAt(c.position));
        EXPECT_EQ(nameClicks, c.nameClicks) << c.where;
        EXPECT_EQ(badgeClicks, c.badgeClicks) << c.where;
    }

    nameClicks = 0;
    // Only an undragged left-button release counts as a click on the name field.
    bar.mouseUp(mouseAt({200.0f, 20.0f}, juce::ModifierKeys::rightButtonModifier));
    bar.mouseUp(mouseAt({200.0f, 20.0f}, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ(nameClicks, 0) << "right button or a drag calls nothing";

    bar.setBadge({});
    // Once the badge is cleared, its old centre falls back to the name field's tooltip.
    EXPECT_EQ(bar.tooltipAt(badge), presets) << "no badge, no badge area";
    // Clicking the name field with no callback assigned must not fail.
    bar.onName = nullptr;
    EXPECT_NO_FATAL_FAILURE(bar.mouseUp(mouseAt({200.0f, 20.0f})));
}

TEST_F(TopBarTest, HoverFollowsThePointerAndRepaintsTheFieldOnChange)
{
    // Two moves inside the field change the hover state once, so they cause one repaint.
    bar.mouseMove(mouseAt({200.0f, 20.0f}));
    bar.mouseMove(mouseAt({210.0f, 20.0f}));
    EXPECT_TRUE(bar.isNameHovered());
    EXPECT_EQ(bar.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    // The exit causes the second repaint, so the field was repainted once per change of hover
    // state.
    bar.mouseExit(mouseAt({200.0f, 20.0f}));
    EXPECT_FALSE(bar.isNameHovered());
    EXPECT_EQ(bar.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    EXPECT_EQ(repaints->areas, std::vector<juce::Rectangle<int>>(2, nameFieldArea));
}

TEST_F(TopBarTest, ToggledSlotKeyIsAFilledPillAndOthersLeaveTheirBackgroundClear)
{
    // Renders the key alone into an image and reads one pixel near the top of the key. A toggled
    // slot key paints it with an opaque fill, and an untoggled one leaves it fully transparent.
    auto pixel = [](ToolKey& key, int x, int y)
    { return key.createComponentSnapshot(key.getLocalBounds(), true, 1.0f).getPixelAt(x, y); };
    EXPECT_EQ(pixel(bar.slotAKey, 12, 2).getARGB(), 0xfffbece2u);
    EXPECT_EQ(pixel(bar.slotBKey, 12, 2).getAlpha(), 0);

    bar.setSlot(1, "B > A");
    EXPECT_EQ(pixel(bar.slotAKey, 12, 2).getAlpha(), 0);
    EXPECT_EQ(pixel(bar.slotBKey, 12, 2).getARGB(), 0xfffbece2u);
}
