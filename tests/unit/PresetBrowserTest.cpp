// Both preset browsers driven by mouse, keys and wheel through a callback record that records what the
// browser asks for, and rendered for a look by eye.
#include "editor/PresetBrowser.h"
#include "editor/PresetListModel.h"
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"
#include "services/SettingsFile.h"
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"
#include "uikit/AccentColour.h"
#include "uikit/PresetBrowser.h"

#include <gtest/gtest.h>

namespace orbel
{
// Reads the browser's state that only shows on screen.
struct PresetBrowserTestAccess
{
    // Maps each row the browser would draw, in order, to its preset key. The tests below expect
    // "F:" before factory rows (kind 0) and "U:" before user rows (kind 1), as in "F:Drums 2" and
    // "U:Pad".
    static juce::StringArray visibleKeys(const PresetBrowserBase& b)
    {
        juce::StringArray keys;
        for (const auto& row : b.visibleItems())
            keys.add(presetKey(row));
        return keys;
    }
    // The index of the first row drawn. For example, with current "F:Drums 9" it is 7, so row 9 is
    // the third row in view.
    static int scroll(const PresetBrowserBase& b) { return b.scroll; }
    static const juce::String& selectedKey(const PresetBrowserBase& b) { return b.selectedKey; }
    static const juce::StringArray& chips(const PresetBrowserBase& b) { return b.chips; }
    static juce::TextEditor& search(PresetBrowserBase& b) { return b.search; }
    // Finds one of the five bottom keys by its component name, such as "LOAD" or "SAVE AS...". A
    // label that matches none throws, so a mistyped label fails the test loudly instead of
    // returning a bad reference.
    static GlassButton& key(PresetBrowserBase& b, const juce::String& label)
    {
        for (auto* k : {&b.factoryKey, &b.userKey, &b.deleteKey, &b.saveAsKey, &b.loadKey})
            if (k->getName() == label)
                return *k;
        throw std::runtime_error("no key " + label.toStdString());
    }
};
} // namespace orbel

namespace
{
using orbel::PresetBrowserTestAccess;
using Access = orbel::PresetBrowserTestAccess;
using Item = orbel::PresetBrowserItem;

// The browser as the editor shows it: over the dark glass of its overlay.
juce::Image renderOnGlass(juce::Component& browser, float scale)
{
    return renderOver(browser, scale, juce::Colour(0xff2b160e));
}

// Builds a synthetic event local to c, because the event and originating components are both c.
// The point serves as both the position and the mouse-down position, and one timestamp serves as
// both times. Passing clicks = 2 lets a test replay the second press of a double click.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> p, bool right = false, int clicks = 1)
{
    const juce::ModifierKeys mods(right ? juce::ModifierKeys::rightButtonModifier
                                        : juce::ModifierKeys::leftButtonModifier);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, &c, &c,
                            now, p, now, clicks, false);
}

// Builds one browser row for the Recorder. Kind 0 rows come out as factory ("F:") keys and kind 1
// as user ("U:") keys. A quickStart of -1 keeps the row out of the Quick Start chip. Every row
// gets the same summary line, and its colour label depends only on its kind.
Item row(const char* name, const char* category, std::uint8_t kind = 0, int quickStart = -1,
         const char* description = "", juce::StringArray tags = {})
{
    Item item;
    item.kind = kind;
    item.name = name;
    item.category = category;
    item.quickStartIndex = quickStart;
    item.description = description;
    item.tags = std::move(tags);
    // fromUTF8 because the summary holds a non-ASCII middle dot.
    item.summary = juce::String::fromUTF8("IN 5.0 · 4:1 · PUNCH 50 % · REL 219 ms");
    item.colour = kind == 0 ? "H2" : "CLEAN";
    return item;
}

// Twelve factory rows in three categories and three user rows; the record counts what the browser asks.
struct Recorder
{
    // The items callback returns this vector by value on each call. A change made here, such as by
    // setHidden, therefore shows on the browser's next read.
    std::vector<Item> rows;
    juce::StringArray favourites, recent;
    juce::String current = "F:Drums 2";
    // loads collects the key of each load the browser asks for, and actions one line per menu
    // action, so a test can compare the order of calls.
    juce::StringArray loads, actions;
    int closes = 0, saveAs = 0;

    // Factory rows 0–5 get category Drums, 6–8 Vocal and 9–11 Bass. i % 4 == 1 puts rows 1, 5 and
    // 9 in Quick Start, and only row 3 gets a description. The user rows land at indices 12 (Pad),
    // 13 (Lead) and 14 (Bright), which the menu and question tests use.
    Recorder()
    {
        for (int i = 0; i < 12; ++i)
            rows.push_back(row(("Drums " + juce::String(i)).toRawUTF8(),
                               i < 6   ? "Drums"
                               : i < 9 ? "Vocal"
                                       : "Bass",
                               0, i % 4 == 1 ? i : -1, i == 3 ? "Tight room" : ""));
        rows.push_back(row("Pad", "Mine", 1, -1, "", {"warm", "drums"}));
        rows.push_back(row("Lead", "Mine", 1));
        rows.push_back(row("Bright", "Mine", 1));
    }

    // Every lambda captures this, so the Recorder must outlive any browser built from these
    // callbacks. The fixtures declare recorder before browser so it is destroyed last. Only Drums
    // and Vocal are listed as categories, yet the chip test expects Bass to follow them, taken
    // from the rows themselves.
    orbel::PresetBrowserCallbacks callbacks()
    {
        orbel::PresetBrowserCallbacks c;
        c.items = [this] { return rows; };
        c.categories = {"Drums", "Vocal"};
        c.hasQuickStart = true;
        c.colourLabel = "COLOUR";
        c.getFavourites = [this] { return favourites; };
        c.setFavourites = [this](const juce::StringArray& keys) { favourites = keys; };
        c.getRecent = [this] { return recent; };
        c.currentKey = [this] { return current; };
        c.onLoad = [this](const Item& item) { loads.add(orbel::presetKey(item)); };
        c.onClose = [this] { ++closes; };
        c.onSaveAs = [this] { ++saveAs; };
        c.editMeta = [this](const Item& item) { actions.add("edit " + item.name); };
        c.showInFolder = [this](const Item& item) { actions.add("show " + item.name); };
        // Flips the hidden flag on every row of that name, so the next menu built for it offers
        // the opposite entry (Hide then Unhide).
        c.setHidden = [this](const Item& item, bool hidden)
        {
            actions.add((hidden ? "hide " : "unhide ") + item.name);
            for (auto& r : rows)
                if (r.name == item.name)
                    r.hidden = hidden;
        };
        // Hands back the requested name as the final one without touching rows. A test that needs
        // the renamed row to exist edits rows itself first.
        c.rename = [this](const Item& item, const juce::String& newName)
        {
            actions.add("rename " + item.name + " to " + newName);
            return newName;
        };
        c.remove = [this](const Item& item)
        {
            actions.add("remove " + item.name);
            return orbel::PresetRemoval{true, {}};
        };
        return c;
    }
};

// The centre of row i of the view, away from the star.
juce::Point<float> productRow(int i)
{
    // Product list rows start at y 94 and are 34 pixels apart; +16 puts the point mid-row. x 600
    // is clear of the star at x 360. For example, row 1 is at y 94 + 34 + 16 = 144.
    return {600.0f, 94.0f + 34.0f * (float)i + 16.0f};
}

// The product chips fill two columns, top to bottom, with ceil(count / 2) chips per column and at
// least one. Columns are 153 apart from x 24 and chips 30 apart from y 66. For example, with 8
// chips perColumn is 4, so chip 5 ("Vocal") sits in column 1, row 1, at (247, 110).
juce::Point<float> productChip(int i, int chipCount)
{
    const int perColumn = std::max(1, (chipCount + 1) / 2);
    return {24.0f + 153.0f * (float)(i / perColumn) + 70.0f, 66.0f + 30.0f * (float)(i % perColumn) + 14.0f};
}

// recorder is declared before browser, so browser is destroyed first while the callbacks' captured
// this is still valid.
struct ProductBrowser : testing::Test
{
    Recorder recorder;
    std::unique_ptr<solk::ui::PresetBrowser> browser;

    // Each call builds a fresh browser, so its opening scroll and selection come from
    // recorder.current at that moment. The default 1230 × 403 size gives seven rows in view.
    void open(int width = 1230, int height = 403)
    {
        browser = std::make_unique<solk::ui::PresetBrowser>(recorder.callbacks());
        browser->setSize(width, height);
    }
    // Sends only mouseDown; the product browser acts on the press alone.
    void click(juce::Point<float> p, bool right = false) { browser->mouseDown(mouseAt(*browser, p, right)); }
    // Reads the chip's position from the live chip list, so clicks follow the chip order the
    // browser actually built.
    void clickChip(const juce::String& name)
    {
        const auto& chips = Access::chips(*browser);
        click(productChip(chips.indexOf(name), chips.size()));
    }
    // Returns whether the browser took the key; false means the key would pass on to the parent.
    bool press(int keyCode, juce::ModifierKeys mods = {})
    {
        return browser->keyPressed(juce::KeyPress(keyCode, mods, 0));
    }
    juce::StringArray visible() const { return Access::visibleKeys(*browser); }
};

// 15 rows with 7 in view allow scrolls 0–8, and the browser aims to put the current row third
// (index − 2). Rows 0–2 therefore stay at 0, row 9 gives 7, and Bright at index 14 gives 12,
// clamped to 8. An unknown key gives 0 with nothing selected, so LOAD is disabled. DELETE is
// enabled only for user rows.
TEST_F(ProductBrowser, OpensScrolledSoTheCurrentPresetIsThirdAndClampsTheScroll)
{
    const struct
    {
        const char* current;
        int scroll;
    } cases[] = {{"F:Drums 0", 0}, {"F:Drums 1", 0}, {"F:Drums 2", 0},
                 {"F:Drums 9", 7}, {"U:Bright", 8},  {"F:Gone", 0}};
    for (const auto& c : cases)
    {
        recorder.current = c.current;
        open();
        EXPECT_EQ(browser->visibleRowCount(), 7);
        EXPECT_EQ(Access::scroll(*browser), c.scroll) << c.current;
        EXPECT_EQ(Access::key(*browser, "LOAD").isEnabled(), juce::String(c.current) != "F:Gone");
        EXPECT_EQ(Access::key(*browser, "DELETE").isEnabled(), juce::String(c.current).startsWith("U:"));
    }
}

// With Vocal chosen only rows 6–8 remain, and Quick Start keeps 1, 5 and 9. The second visible row
// is then Drums 5, and one click on it loads, closes and selects it.
TEST_F(ProductBrowser, ChipsFilterAndShowTheirCountsAndAClickLoadsAndCloses)
{
    open();
    EXPECT_EQ(Access::chips(*browser), juce::StringArray({"All", "Favourites", "Recent", "Quick Start",
                                                          "Drums", "Vocal", "Bass", "User"}));

    clickChip("Vocal");
    EXPECT_EQ(visible(), juce::StringArray({"F:Drums 6", "F:Drums 7", "F:Drums 8"}));
    clickChip("Quick Start");
    EXPECT_EQ(visible(), juce::StringArray({"F:Drums 1", "F:Drums 5", "F:Drums 9"}));

    click(productRow(1));
    EXPECT_EQ(recorder.loads, juce::StringArray("F:Drums 5"));
    EXPECT_EQ(recorder.closes, 1);
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 5");

    click(productRow(5));    // below the last row: nothing
    click({340.0f, 120.0f}); // between the chips and the list
    EXPECT_EQ(recorder.loads.size(), 1);
}

// With no current preset the list starts at scroll 0, so productRow(3) is Drums 3, the only row
// with a description. Leaving the browser clears the tooltip.
TEST_F(ProductBrowser, HoverFollowsTheMouseAndGivesTheRowsDescription)
{
    recorder.current = {};
    open();
    browser->mouseMove(mouseAt(*browser, productRow(3)));
    EXPECT_EQ(browser->getTooltip(), "Tight room");
    browser->mouseMove(mouseAt(*browser, productChip(0, 8)));
    EXPECT_EQ(browser->getTooltip(), "") << "chips have no tooltip";
    browser->mouseMove(mouseAt(*browser, productRow(3)));
    browser->mouseExit(mouseAt(*browser, {0.0f, 0.0f}));
    EXPECT_EQ(browser->getTooltip(), "");
}

// x 360 on a row's line hits its star. Two clicks add and then remove the favourite without any
// load or close. The third click stars it again so the Favourites chip has one row to show.
TEST_F(ProductBrowser, StarTogglesTheFavouriteWithoutLoading)
{
    open();
    const juce::Point<float> star{360.0f, productRow(0).y};
    click(star);
    EXPECT_EQ(recorder.favourites, juce::StringArray("F:Drums 0"));
    click(star);
    EXPECT_TRUE(recorder.favourites.isEmpty());
    EXPECT_TRUE(recorder.loads.isEmpty());
    EXPECT_EQ(recorder.closes, 0);

    click(star);
    clickChip("Favourites");
    EXPECT_EQ(visible(), juce::StringArray("F:Drums 0"));
}

// strong marks a kind key as showing its kind. Hiding factory leaves the three user rows, and
// showing it again gives all 15. After user is turned off, the factory click that would hide both
// kinds is refused, so the 12 factory rows and factory.strong remain.
TEST_F(ProductBrowser, KindKeysNeverHideBothKinds)
{
    open();
    auto& factory = Access::key(*browser, "FACTORY");
    auto& user = Access::key(*browser, "USER");
    EXPECT_TRUE(factory.strong && user.strong);

    factory.onClick();
    EXPECT_EQ(visible(), juce::StringArray({"U:Pad", "U:Lead", "U:Bright"}));
    EXPECT_FALSE(factory.strong);
    factory.onClick();
    EXPECT_EQ(visible().size(), 15);

    user.onClick();
    EXPECT_EQ(visible().size(), 12);
    user.onClick();
    user.onClick();
    factory.onClick(); // only factory rows shown: they stay shown
    EXPECT_EQ(visible().size(), 12);
    EXPECT_TRUE(factory.strong);
    EXPECT_FALSE(user.strong);
}

// Each tooltip is the key's label, a middle dot, then its text, hence fromUTF8. Only LOAD is drawn
// with the accent. The kit browser's LOAD tooltip never mentions closing, because loading there
// leaves the list open.
TEST_F(ProductBrowser, KeysCarryTheirTooltipsAndLooks)
{
    open();
    const struct
    {
        const char* key;
        const char* tooltip;
    } cases[] = {
        {"FACTORY", "FACTORY · Show the factory presets."},
        {"USER", "USER · Show your own presets."},
        {"DELETE", "DELETE · Move the selected user preset to the trash."},
        {"SAVE AS...", "SAVE AS · Save the current settings as a new user preset."},
        {"LOAD", "LOAD · Load the selected preset and close the list."},
    };
    for (const auto& c : cases)
    {
        auto& key = Access::key(*browser, c.key);
        EXPECT_EQ(key.getTooltip(), juce::String::fromUTF8(c.tooltip));
        EXPECT_EQ(key.accent, juce::String(c.key) == "LOAD") << c.key;
    }
    orbel::PresetBrowser kit(recorder.callbacks());
    EXPECT_FALSE(Access::key(kit, "LOAD").getTooltip().contains("close"));
}

TEST_F(ProductBrowser, KeyboardMovesTheSelectionLoadsAndCloses)
{
    recorder.current = "F:Drums 0";
    open();
    EXPECT_TRUE(press(juce::KeyPress::upKey));
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 0") << "Up on the first row stays";
    // Nine Downs from row 0 select row 9. Keeping it in view puts it last of seven, so scroll
    // becomes 9 − 6 = 3.
    for (int i = 0; i < 9; ++i)
        press(juce::KeyPress::downKey);
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 9");
    EXPECT_EQ(Access::scroll(*browser), 3) << "the selection is kept in view";
    EXPECT_FALSE(press(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));

    clickChip("Vocal"); // the selection is filtered out: Down takes the first visible row
    EXPECT_TRUE(press(juce::KeyPress::downKey));
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 6");
    press(juce::KeyPress::downKey);
    press(juce::KeyPress::downKey);
    press(juce::KeyPress::downKey);
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 8") << "Down on the last row stays";

    clickChip("Drums"); // the selection is out of view, and Return still loads it
    EXPECT_TRUE(press(juce::KeyPress::returnKey));
    EXPECT_EQ(recorder.loads, juce::StringArray("F:Drums 8"));
    EXPECT_EQ(recorder.closes, 1);

    clickChip("Recent"); // empty: Return is not taken, Escape still closes
    EXPECT_FALSE(press(juce::KeyPress::returnKey));
    EXPECT_TRUE(press(juce::KeyPress::escapeKey));
    EXPECT_EQ(recorder.closes, 2);
    browser->textEditorEscapeKeyPressed(Access::search(*browser));
    EXPECT_EQ(recorder.closes, 3) << "Escape in the search box closes too";
}

TEST_F(ProductBrowser, WheelAndSearchMoveTheList)
{
    recorder.current = {};
    open();
    // Twenty steps down stop at 8, the largest scroll for 15 rows with 7 in view.
    const juce::MouseWheelDetails down{0.0f, -0.5f, false, false, false}, up{0.0f, 0.0f, false, false, false};
    for (int i = 0; i < 20; ++i)
        browser->mouseWheelMove(mouseAt(*browser, productRow(0)), down);
    EXPECT_EQ(Access::scroll(*browser), 8) << "15 rows, 7 in view";
    browser->mouseWheelMove(mouseAt(*browser, productRow(0)), up);
    EXPECT_EQ(Access::scroll(*browser), 7);

    // At scroll 7 the first row in view is Drums 7, which the click loads.
    click(productRow(0));
    EXPECT_EQ(recorder.loads, juce::StringArray("F:Drums 7"));

    // A search resets the scroll to 0. Of all rows only Pad, tagged both warm and drums, is
    // expected to survive, although twelve names contain "Drums".
    Access::search(*browser).setText("#warm drums");
    browser->textEditorTextChanged(Access::search(*browser));
    EXPECT_EQ(Access::scroll(*browser), 0);
    EXPECT_EQ(visible(), juce::StringArray("U:Pad"));
    Access::search(*browser).setText("nothing at all");
    EXPECT_TRUE(visible().isEmpty());
}

// recorder.favourites starts with Pad so its menu offers removal while factory rows offer adding.
TEST_F(ProductBrowser, RowMenuOffersWhatTheRowAllows)
{
    recorder.favourites = {"U:Pad"};
    open();
    // Flattens a menu into its texts, with "-" for a separator and "[text]" for a section header,
    // so a whole menu compares in one line.
    const auto entries = [](const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add(item.isSeparator ? "-" : item.isSectionHeader ? "[" + item.text + "]" : item.text);
        }
        return texts;
    };
    // Runs the action of every item whose text matches; an absent entry does nothing.
    const auto trigger = [](const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == text)
                it.getItem().action();
    };
    const auto& rows = recorder.rows;
    // The user row Pad gets every entry. Factory Drums 0 gets only Hide after the separator. A row
    // in category Init gets no separator and no editing entries at all.
    EXPECT_EQ(entries(browser->rowMenu(rows[12])),
              juce::StringArray({"[Pad]", "Load", "Remove from favourites", "-", "Edit category / tags...",
                                 "Rename...", "Delete...", "Show in folder"}));
    EXPECT_EQ(entries(browser->rowMenu(rows[0])),
              juce::StringArray({"[Drums 0]", "Load", "Add to favourites", "-", "Hide"}));
    EXPECT_EQ(entries(browser->rowMenu(row("Init", "Init"))),
              juce::StringArray({"[Init]", "Load", "Add to favourites"}));

    trigger(browser->rowMenu(rows[12]), "Load");
    trigger(browser->rowMenu(rows[12]), "Edit category / tags...");
    trigger(browser->rowMenu(rows[12]), "Show in folder");
    trigger(browser->rowMenu(rows[12]), "Remove from favourites");
    // Hide goes to rows[1] through setHidden, which marks recorder.rows[1] hidden, so its next
    // menu offers Unhide.
    trigger(browser->rowMenu(rows[1]), "Hide");
    EXPECT_EQ(recorder.loads, juce::StringArray("U:Pad"));
    EXPECT_EQ(recorder.closes, 0) << "the menu's Load leaves the list open";
    EXPECT_EQ(recorder.actions, juce::StringArray({"edit Pad", "show Pad", "hide Drums 1"}));
    EXPECT_TRUE(recorder.favourites.isEmpty());
    EXPECT_EQ(entries(browser->rowMenu(recorder.rows[1])).joinIntoString(","),
              "[Drums 1],Load,Add to favourites,-,Unhide");

    // An action of a menu that outlives its browser does nothing.
    const auto menu = browser->rowMenu(rows[12]);
    // The menu was built while the browser lived; after the reset its Load must not reach the
    // callbacks, so loads stays at one.
    browser.reset();
    trigger(menu, "Load");
    EXPECT_EQ(recorder.loads.size(), 1);

    // Without the optional callbacks their entries vanish.
    auto bare = recorder.callbacks();
    // Clearing these three optional callbacks drops Edit, Show in folder and Hide/Unhide. Factory
    // rows are then left with no separator, since nothing follows it.
    bare.editMeta = nullptr;
    bare.showInFolder = nullptr;
    bare.setHidden = nullptr;
    solk::ui::PresetBrowser plain(std::move(bare));
    EXPECT_EQ(entries(plain.rowMenu(rows[12])).joinIntoString(","),
              "[Pad],Load,Add to favourites,-,Rename...,Delete...");
    EXPECT_EQ(entries(plain.rowMenu(rows[0])).joinIntoString(","), "[Drums 0],Load,Add to favourites");
}

// With default callbacks the only chips are the four fixed ones. Return and Escape are not taken,
// and a click or SAVE AS must do nothing, not crash. The render records what an empty browser
// looks like.
TEST_F(ProductBrowser, EmptyCallbacksOfferNothingAndBreakNothing)
{
    solk::ui::PresetBrowser empty{orbel::PresetBrowserCallbacks{}};
    empty.setSize(1230, 403);
    EXPECT_EQ(Access::chips(empty), juce::StringArray({"All", "Favourites", "Recent", "User"}));
    EXPECT_FALSE(empty.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(empty.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    empty.mouseDown(mouseAt(empty, productRow(0)));
    Access::key(empty, "SAVE AS...").onClick();
    writeRender(renderOnGlass(empty, 1.0f), "presetbrowser_empty");
}

struct KitBrowser : testing::Test
{
    Recorder recorder;
    std::unique_ptr<orbel::PresetBrowser> browser;

    void SetUp() override
    {
        recorder.current = {};
        browser = std::make_unique<orbel::PresetBrowser>(recorder.callbacks());
        browser->setSize(1230, 403);
    }
    // Kit rows are 40 apart from y 140 and 38 high, so +19 is mid-row. The star column sits near x
    // 270.
    static juce::Point<float> kitRow(int i, float x = 600.0f)
    {
        return {x, 140.0f + 40.0f * (float)i + 19.0f};
    }
};

// With nothing current the kit browser shows four rows and LOAD stays disabled until a row is
// selected.
TEST_F(KitBrowser, OneClickSelectsADoubleClickLoadsAndNothingCloses)
{
    EXPECT_EQ(browser->visibleRowCount(), 4);
    EXPECT_FALSE(Access::key(*browser, "LOAD").isEnabled());

    browser->mouseDown(mouseAt(*browser, kitRow(1)));
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 1");
    EXPECT_TRUE(Access::key(*browser, "LOAD").isEnabled());
    EXPECT_TRUE(recorder.loads.isEmpty());

    // A double click arrives as a second mouseDown with two clicks and then mouseDoubleClick, and
    // only the latter loads.
    browser->mouseDown(mouseAt(*browser, kitRow(2), false, 2));
    browser->mouseDoubleClick(mouseAt(*browser, kitRow(2), false, 2));
    EXPECT_EQ(recorder.loads, juce::StringArray("F:Drums 2"));

    // Each click of a double click on the star toggles it; nothing loads.
    const auto star = kitRow(0, 270.0f);
    // The two presses toggle the star on and off, and the double-click event that follows neither
    // toggles it nor loads.
    browser->mouseDown(mouseAt(*browser, star));
    browser->mouseDown(mouseAt(*browser, star, false, 2));
    browser->mouseDoubleClick(mouseAt(*browser, star, false, 2));
    EXPECT_TRUE(recorder.favourites.isEmpty());
    EXPECT_EQ(recorder.loads.size(), 1);

    // Return and LOAD each load the selected Drums 2 again, making three loads, and neither closes
    // the list; only Escape closes.
    EXPECT_TRUE(browser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    Access::key(*browser, "LOAD").onClick();
    EXPECT_EQ(recorder.loads, juce::StringArray("F:Drums 2", "F:Drums 2", "F:Drums 2"));
    EXPECT_EQ(recorder.closes, 0);
    EXPECT_TRUE(browser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(recorder.closes, 1);

    // The chips stand in one column, 31 pixels apart.
    browser->mouseDown(mouseAt(*browser, {100.0f, 108.0f + 31.0f * 7 + 5}));
    // y 108 + 31 × 7 + 5 = 330 hits the eighth chip, User, which leaves the three user rows.
    EXPECT_EQ(Access::visibleKeys(*browser), juce::StringArray({"U:Pad", "U:Lead", "U:Bright"}));
}
} // namespace

namespace
{
// Each test starts from the factory list alone, with no user presets and empty recent, hidden and
// favourite lists. TearDown repeats the cleanup so nothing leaks into later tests. A fixed accent
// keeps renders comparable.
struct RealPresets : testing::Test
{
    void SetUp() override
    {
        orbel::setAccentColour(juce::Colour(0xffe8622c));
        marqen::presetsFolder().deleteRecursively();
        for (const char* key : {"recentPresets", "hiddenPresets", "favourites"})
            marqen::writeSettingsList(key, {});
    }
    void TearDown() override { SetUp(); }

    // Writes a small user preset holding mix and colour. ASSERT_EQ ends only this helper on
    // failure, and the calling test carries on.
    static void writeUser(const char* name, const char* description, juce::StringArray tags)
    {
        juce::String finalName;
        marqen::PresetData data;
        data.name = name;
        data.meta = {"User", std::move(tags), description};
        data.values.set("mix", 64);
        data.values.set("colour", 0);
        ASSERT_EQ(marqen::writeUserPreset(data, false, finalName), marqen::presetSaved);
    }

    SolkProcessor processor;
};

// The rendered checks below assume the factory list has exactly 40 presets.
TEST_F(RealPresets, ProductBrowserWithTheFactoryList)
{
    auto callbacks = marqen::ui::presetCallbacks(processor);
    const auto factoryCount = (int)callbacks.items().size();
    ASSERT_EQ(factoryCount, 40);
    solk::ui::PresetBrowser browser(std::move(callbacks));
    browser.setSize(1230, 403);

    // 40 rows, 7 in view: the thumb is max(24, 7 * 238 / 40) = 41.65 pixels from y 94.
    const auto plain = renderOnGlass(browser, 1.0f);
    // A line counts as thumb where the pixels at x 1203 and x 1210 differ. The thumb spans y 94 to
    // about 135.65, so 95 and 134 fall inside and 137 and 300 outside.
    const auto thumbAt = [&plain](int y) { return plain.getPixelAt(1203, y) != plain.getPixelAt(1210, y); };
    EXPECT_TRUE(thumbAt(95) && thumbAt(134));
    EXPECT_FALSE(thumbAt(137) || thumbAt(300));
    // Row 0 (y 100) is the selected Init preset and should be redder than row 1 (y 140).
    EXPECT_GT(plain.getPixelAt(1150, 100).getRed(), plain.getPixelAt(1150, 140).getRed())
        << "the selected Init row";
    writeRender(plain, "presetbrowser_product_x1");

    marqen::writeFavourites({"F:Drum Punch"});
    writeUser("Pad", "", {"warm", "drums"});
    writeUser("Vocal Air", "Airy top for a soft vocal", {});
    marqen::pushRecentPreset(true, "Pad");
    // reload picks up the favourite, the two user presets and the recent entry written after the
    // browser was built.
    browser.reload();
    browser.mouseMove(mouseAt(browser, productRow(2)));
    browser.mouseDown(mouseAt(browser, {360.0f, productRow(3).y}));
    writeRender(renderOnGlass(browser, 2.0f), "presetbrowser_product_hover_favourite_x2");

    browser.keyPressed(juce::KeyPress(juce::KeyPress::endKey)); // not taken: nothing changes
    orbel::PresetBrowserTestAccess::search(browser).setText("pad");
    browser.textEditorTextChanged(orbel::PresetBrowserTestAccess::search(browser));
    browser.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    writeRender(renderOnGlass(browser, 1.0f), "presetbrowser_product_search_tags");

    orbel::PresetBrowserTestAccess::search(browser).setText({});
    // With twelve chips, index 2 is Recent, whose only entry is Pad.
    browser.mouseDown(mouseAt(browser, productChip(2, 12)));
    writeRender(renderOnGlass(browser, 1.0f), "presetbrowser_product_recent");
}

// The other module (or another host) holds its own object for the one settings file and sets stars while
// this browser is open: a star set here keeps them, and the browser shows them from then on.
TEST_F(RealPresets, StarsSetElsewhereWhileTheBrowserIsOpenAreKept)
{
    marqen::writeFavourites({"F:Drum Punch"});
    solk::ui::PresetBrowser browser(marqen::ui::presetCallbacks(processor));
    browser.setSize(1230, 403);
    const auto firstRow = Access::visibleKeys(browser)[0];
    const auto star = [&browser] { browser.mouseDown(mouseAt(browser, {360.0f, productRow(0).y})); };

    orbel::settings::SharedSettingsFile otherModule(orbel::settings::settingsFile(),
                                                    orbel::settings::options());
    const auto otherSets = [&otherModule](const juce::String& list)
    { otherModule.update([&](juce::PropertiesFile& file) { file.setValue("favourites", list); }); };

    // Another settings object writes two favourites behind the browser's back. The star click must
    // read the file fresh and append the first row to both, rather than overwrite them with its
    // own stale list.
    otherSets("F:Drum Punch\nF:Bus Glue");
    star();
    EXPECT_EQ(marqen::readFavourites().joinIntoString("|"), "F:Drum Punch|F:Bus Glue|" + firstRow);
    // The Favourites chip then shows the three starred keys.
    browser.mouseDown(mouseAt(browser, productChip(1, Access::chips(browser).size())));
    ASSERT_EQ(Access::chips(browser)[1], "Favourites");
    EXPECT_EQ(Access::visibleKeys(browser).size(), 3);

    otherSets("F:Bus Glue\n" + firstRow);
    star(); // unstars the first row; the other module's removal of Drum Punch stands
    EXPECT_EQ(marqen::readFavourites().joinIntoString("|"), "F:Bus Glue");
}

// Both kit browsers hover the same chip, at index 2 (y 108 + 31 × 2 + 5 = 175), so their renders
// differ only by the colour column.
TEST_F(RealPresets, KitBrowserWithTheFactoryList)
{
    writeUser("Vocal Air", "Airy top for a soft vocal", {"air"});
    // The list's rows in the roomy layout: from x 262 to 38 short of the right edge, 40 pixels apart from
    // y 140, each 38 high.
    const auto rowBand = [](const juce::Component& b, int i)
    { return juce::Rectangle<int>(262, 140 + 40 * i, b.getWidth() - 262 - 38, 38); };
    // The column headers: a 26-high strip at y 108 across the same width as the rows.
    const juce::Rectangle<int> headerBand(262, 108, 1230 - 262 - 38, 26);

    auto withColour = marqen::ui::presetCallbacks(processor);
    ASSERT_TRUE(withColour.colourLabel.isNotEmpty());
    orbel::PresetBrowser coloured(std::move(withColour));
    coloured.setSize(1230, 403);
    coloured.mouseMove(mouseAt(coloured, {100.0f, 108.0f + 31.0f * 2 + 5}));
    const auto colouredImage = renderOnGlass(coloured, 1.0f);

    auto callbacks = marqen::ui::presetCallbacks(processor);
    callbacks.colourLabel = {};
    orbel::PresetBrowser browser(std::move(callbacks));
    browser.setSize(1230, 403);
    browser.mouseMove(mouseAt(browser, {100.0f, 108.0f + 31.0f * 2 + 5}));
    const auto plain = renderOnGlass(browser, 1.0f);
    writeRender(plain, "presetbrowser_kit_no_colour_column");

    // Four rows in view, each with its texts; the headers lack the colour column's.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(pixels::edgeCount(plain, rowBand(browser, i)), 100) << "row " << i;
    const auto headerInk = [&headerBand](const juce::Image& image)
    { return pixels::edgeBounds(image, headerBand, 0.1f); };
    ASSERT_FALSE(headerInk(plain).isEmpty()) << "the column headers";
    EXPECT_LT(pixels::edgeCount(plain, headerBand, 0.1f), pixels::edgeCount(colouredImage, headerBand, 0.1f))
        << "one header fewer";
    EXPECT_FALSE(pixels::differenceBounds(plain, colouredImage).isEmpty());

    // At 700 high the list has room for more rows than "air" finds. y 159 is the middle of row 0
    // (140 + 19), so the click selects the first found row.
    browser.setSize(1230, 700);
    auto& search = orbel::PresetBrowserTestAccess::search(browser);
    search.setText("air");
    browser.textEditorTextChanged(search);
    browser.mouseDown(mouseAt(browser, {600.0f, 159.0f}));
    const auto tall = renderOnGlass(browser, 1.0f);
    writeRender(tall, "presetbrowser_kit_tall_selected");

    // The rows the search keeps, the first one selected and lit, and nothing below the last.
    const int found = Access::visibleKeys(browser).size();
    ASSERT_GE(found, 2);
    ASSERT_LT(found, 12) << "the tall list has room for all of them";
    EXPECT_EQ(Access::selectedKey(browser), Access::visibleKeys(browser)[0]);
    // Inside the row's right end, clear of its texts and its outline.
    const auto rowFill = [&](int i)
    {
        // An 8-pixel-wide strip ending 6 pixels short of the row's right edge, inset 6 from the
        // top and bottom, avoids both the texts and the outline.
        const auto band = rowBand(browser, i);
        return pixels::brightness(tall, band.withLeft(band.getRight() - 14).withWidth(8).reduced(0, 6));
    };
    EXPECT_GT(rowFill(0), rowFill(1) + 0.05f) << "the selected row is filled with the accent";
    for (int i = 0; i < found; ++i)
        EXPECT_GT(pixels::edgeCount(tall, rowBand(browser, i)), 100) << "row " << i;
    // The band just after the last found row must be blank.
    EXPECT_EQ(pixels::edgeCount(tall, rowBand(browser, found)), 0) << "no row after the last found";
}
} // namespace

namespace
{
// The delete and rename questions are real alert windows: they need a display.
struct BrowserQuestions : ProductBrowser
{
    // The browser opens with Pad current. Pad at index 12 would give scroll 10, clamped to 8.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";
        recorder.current = "U:Pad";
        open();
    }

    // The top modal component as an alert window, or nullptr when nothing is modal or the top one
    // is not an alert window.
    static juce::AlertWindow* question()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0
                   ? dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(0))
                   : nullptr;
    }

    // Answers the open question with a key, or with a click on the button of that text.
    static void answer(const juce::KeyPress& key, const juce::String& button = {})
    {
        // ASSERT inside this static void helper ends only the helper, so the caller's later checks
        // still run.
        auto* window = question();
        ASSERT_NE(window, nullptr);
        if (button.isNotEmpty())
        {
            for (auto* child : window->getChildren())
                if (auto* b = dynamic_cast<juce::Button*>(child);
                    b != nullptr && b->getButtonText() == button)
                    b->triggerClick();
        }
        else
        {
            static_cast<juce::Component*>(window)->keyPressed(key);
        }
        // Pumps the message loop up to 200 times for 5 ms, about one second, until the window
        // leaves the modal stack.
        for (int i = 0; i < 200 && question() != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        ASSERT_EQ(question(), nullptr) << "the window is gone once answered";
    }

    void ask(const juce::String& entry, int rowIndex)
    {
        // Runs the named entry of that row's menu, which should bring up a modal question; the
        // assert catches an entry that does not.
        const auto menu = browser->rowMenu(recorder.rows[(size_t)rowIndex]);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == entry)
                it.getItem().action();
        ASSERT_NE(question(), nullptr);
    }
};

TEST_F(BrowserQuestions, RightClickSelectsTheRowAndOpensItsMenuWithoutLoading)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_EQ(modal.getNumModalComponents(), 0);
    // At scroll 8, productRow(1) is index 9, Drums 9. A right click selects it and opens the menu
    // instead of loading.
    click(productRow(1), true); // the list opened scrolled down to Pad
    EXPECT_EQ(Access::selectedKey(*browser), "F:Drums 9");
    EXPECT_EQ(modal.getNumModalComponents(), 1) << "the row menu is up";
    EXPECT_TRUE(recorder.loads.isEmpty());
    EXPECT_EQ(recorder.closes, 0);

    // Dismissing the menu and pumping the loop leaves no modal component behind for later tests.
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = 0; i < 200 && modal.getNumModalComponents() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(modal.getNumModalComponents(), 0);
}

TEST_F(BrowserQuestions, RenameKeepsTheRenamedRowSelected)
{
    ask("Rename...", 12);
    EXPECT_EQ(question()->getTitle(), "Rename preset");
    EXPECT_EQ(question()->getTextEditorContents("name"), "Pad");
    answer(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(recorder.actions.isEmpty());

    ask("Rename...", 12);
    // Return with the name unchanged calls no rename.
    answer(juce::KeyPress(juce::KeyPress::returnKey)); // the name did not change: nothing to do
    EXPECT_TRUE(recorder.actions.isEmpty());

    ask("Rename...", 12);
    // Trailing spaces are trimmed: the rename asks for "Pad 2". recorder.rows is renamed before
    // the answer so the browser can find and select the row when it reads the items again.
    question()->getTextEditor("name")->setText("Pad 2   ");
    recorder.rows[12].name = "Pad 2";
    answer(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(recorder.actions, juce::StringArray("rename Pad to Pad 2"));
    EXPECT_EQ(Access::selectedKey(*browser), "U:Pad 2");
    EXPECT_TRUE(Access::key(*browser, "DELETE").isEnabled());
}

TEST_F(BrowserQuestions, DeleteAsksFirstAndAnswersForAGoneBrowserAreIgnored)
{
    // DELETE acts on the selected row, U:Pad. Return does not confirm, and Escape cancels without
    // a remove.
    Access::key(*browser, "DELETE").onClick();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->getTitle(), "Delete preset");
    static_cast<juce::Component*>(question())->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_NE(question(), nullptr) << "Return is no answer to this question";
    answer(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(recorder.actions.isEmpty());

    ask("Delete...", 13);
    EXPECT_EQ(question()->getDescription(), "Delete preset. Move \"Lead\" to the trash?");
    answer({}, "Delete");
    EXPECT_EQ(recorder.actions, juce::StringArray("remove Lead"));

    ask("Delete...", 14);
    // The browser is destroyed while its question stays open, so answering Delete must not reach
    // the callbacks, and actions keeps only the earlier "remove Lead".
    browser.reset();
    answer({}, "Delete");
    EXPECT_EQ(recorder.actions, juce::StringArray("remove Lead"));
}
} // namespace
