/*
 * Runs the preset browser's behaviour: setting up the keys, filtering rows, selecting, scrolling,
 * and handling mouse and keyboard input. The rows come from the callbacks into items. visibleItems
 * narrows them by chip, search text, favourites, recents and the two kind switches, and rowAt and
 * the scroll offset index into that narrowed list. The selection is kept as a presetKey string
 * rather than an index, so it survives reloads, filtering and reordering. Any change to the
 * selection or the switches goes through updateKeys, which resets the enabled state of the keys
 * and repaints.
 */
#include "uikit/PresetBrowserBase.h"

#include "uikit/AccentColour.h"
#include "uikit/GlassPainters.h"
#include "uikit/Palette.h"
#include "uikit/TextBoxStyle.h"
#include "uikit/ThemeColours.h"
#include "uikit/ThemeFont.h"
#include "uikit/PresetListFilter.h"
#include "uikit/PresetListOrder.h"

namespace orbel
{
namespace
{
// Used both for the text box styling and as the grey text shown while the box is empty.
const juce::String searchPlaceholder{"Search presets, tags, descriptions..."};

// Checks only Shift, Ctrl and Alt; a key with any of these held is not treated as plain.
bool hasNoModifier(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
}
} // namespace

// The search box and keys exist before reload runs, because reload ends in updateKeys and
// clampScroll, which read the search text and set the keys' states; selectedKey is read first so
// that those states reflect it.
PresetBrowserBase::PresetBrowserBase(Callbacks browserCallbacks, const PresetBrowserLayout& browserLayout)
    : layout(browserLayout), callbacks(std::move(browserCallbacks))
{
    setUpSearchBox();
    setUpKeys();
    setWantsKeyboardFocus(true);
    if (callbacks.currentKey)
        selectedKey = callbacks.currentKey();
    reload();
}

// Gives the platform's word for deleted files, used in the delete key's tooltip.
juce::String PresetBrowserBase::trashName()
{
#if JUCE_WINDOWS
    return "recycle bin";
#else
    return "trash";
#endif
}

PresetBrowserBase::~PresetBrowserBase()
{
    // Undoes the addListener call made in setUpSearchBox.
    search.removeListener(this);
}

void PresetBrowserBase::setUpSearchBox()
{
    styleTextBox(search, searchPlaceholder, true);
    search.setFont(themeFont(1, 17.0f, 0.02f));
    search.setTextToShowWhenEmpty(searchPlaceholder, palette::warmSilver.withAlpha((juce::uint8)0xbf));
    search.addListener(this);
    addAndMakeVisible(search);
}

void PresetBrowserBase::setUpKeys()
{
    loadKey.accent = true;
    // Both switches start on, and pressing one turns it off only while the other is on, so at
    // least one kind is always shown: with both on, FACTORY turns factory off; pressing USER then
    // leaves user on, since !(true && false) is true.
    factoryKey.onClick = [this]
    {
        showFactory = !(showFactory && showUser);
        // The list changes under the view, so it returns to the top; 0 is always in range, so no
        // clamp is needed.
        scroll = 0;
        updateKeys();
    };
    userKey.onClick = [this]
    {
        showUser = !(showUser && showFactory);
        scroll = 0;
        updateKeys();
    };
    deleteKey.onClick = [this]
    {
        // Factory rows (kind 0) can't be deleted; only a selected user row reaches remove.
        if (const auto* row = selectedItem(); row != nullptr && row->kind != 0)
            remove(*row);
    };
    saveAsKey.onClick = [this]
    {
        if (callbacks.onSaveAs)
            callbacks.onSaveAs();
    };
    loadKey.onClick = [this] { loadAndClose(); };

    // fromUTF8 is needed because the texts contain a non-ASCII middle dot.
    factoryKey.setTooltip(juce::String::fromUTF8("FACTORY · Show the factory presets."));
    userKey.setTooltip(juce::String::fromUTF8("USER · Show your own presets."));
    deleteKey.setTooltip(juce::String::fromUTF8("DELETE · Move the selected user preset to the ") +
                         trashName() + ".");
    saveAsKey.setTooltip(juce::String::fromUTF8("SAVE AS · Save the current settings as a new user preset."));
    loadKey.setTooltip(juce::String::fromUTF8(layout.loadTooltip));
    for (auto* key : {&factoryKey, &userKey, &deleteKey, &saveAsKey, &loadKey})
        addAndMakeVisible(key);
}

int PresetBrowserBase::visibleRowCount() const
{
    // Integer division drops a partial row: with a height of 600, a margin of 140 and a pitch of
    // 40, this gives 460 / 40 = 11 rows.
    return juce::jmax(1, (getHeight() - layout.rowsBottomMargin) / juce::roundToInt(layout.rowPitch));
}

float PresetBrowserBase::listWidth() const
{
    return (float)getWidth() - layout.listLeft - layout.listRightMargin;
}

float PresetBrowserBase::rowTop(int rowInView) const
{
    // rowInView counts from the top of the view, not from the start of visibleItems; with a first
    // row at 150 and a pitch of 40, view row 2 starts at 230.
    return layout.firstRowTop + layout.rowPitch * (float)rowInView;
}

juce::Rectangle<float> PresetBrowserBase::starBox(float top) const
{
    // The star takes the first 34 px of a row, or the whole row if the list is narrower than that.
    return {layout.listLeft, top, juce::jmin(listWidth(), 34.0f), layout.rowHeight};
}

bool PresetBrowserBase::onStar(juce::Point<float> point) const
{
    const int index = rowAt(point);
    // rowAt returns an index into visibleItems, so scroll is subtracted to get back the view
    // position that rowTop expects.
    return index >= 0 && starBox(rowTop(index - scroll)).contains(point);
}

juce::StringArray PresetBrowserBase::recentKeys() const
{
    return callbacks.getRecent ? callbacks.getRecent() : juce::StringArray();
}

std::vector<PresetBrowserBase::Item> PresetBrowserBase::visibleItems() const
{
    // The kind switches are applied after the shared filter; erase with remove_if keeps the
    // remaining rows in the order the filter gave.
    auto rows = filterPresetItems(items, category, search.getText(), favourites, recentKeys());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](const Item& row) { return row.kind == 0 ? !showFactory : !showUser; }),
               rows.end());
    return rows;
}

const PresetBrowserBase::Item* PresetBrowserBase::selectedItem() const
{
    // Searches all rows, so a selection hidden by a filter stays selected; the returned pointer
    // points into items and is invalid after reload replaces them.
    for (const auto& row : items)
        if (presetKey(row) == selectedKey)
            return &row;
    return nullptr;
}

void PresetBrowserBase::select(const Item& row)
{
    selectedKey = presetKey(row);
    updateKeys();
}

void PresetBrowserBase::updateKeys()
{
    factoryKey.strong = showFactory;
    userKey.strong = showUser;
    const auto* selected = selectedItem();
    // Delete needs a selected user row; Load needs any selected row.
    deleteKey.setEnabled(selected != nullptr && selected->kind != 0);
    loadKey.setEnabled(selected != nullptr);
    factoryKey.repaint();
    userKey.repaint();
    repaint();
}

void PresetBrowserBase::loadSelected()
{
    const auto* selected = selectedItem();
    if (selected == nullptr || !callbacks.onLoad)
        return;
    const auto row = *selected; // the callback may reload the rows
    callbacks.onLoad(row);
    repaint();
}

void PresetBrowserBase::loadAndClose()
{
    loadSelected();
    // Only the click-to-load layout closes after loading; in the other layout, the Load key and
    // Return load and leave the list open.
    if (layout.clickLoadsAndCloses && callbacks.onClose)
        callbacks.onClose();
}

void PresetBrowserBase::reload()
{
    // A missing callback leaves an empty list; selectedKey is left alone, so the selection returns
    // if the key still exists, and otherwise selectedItem yields null and the keys are disabled.
    items = callbacks.items ? callbacks.items() : std::vector<Item>();
    favourites = callbacks.getFavourites ? callbacks.getFavourites() : juce::StringArray();
    chips = presetCategoryList(items, callbacks.categories, callbacks.hasQuickStart);
    // Drops back to "All" when the chosen category has vanished from the rebuilt chips.
    if (!chips.contains(category))
        category = "All";
    clampScroll();
    updateKeys();
}

void PresetBrowserBase::clampScroll()
{
    const auto count = (int)visibleItems().size();
    // Keeps scroll within 0 to count minus the visible rows: with 25 rows and 11 in view, 20
    // becomes 14 and -3 becomes 0.
    scroll = scroll < 0 ? 0 : juce::jmin(scroll, juce::jmax(0, count - visibleRowCount()));
}

int PresetBrowserBase::rowAt(juce::Point<float> point) const
{
    const auto count = (int)visibleItems().size();
    const auto right = layout.listLeft + listWidth();
    // Only the rows in view are tested; a point in the gap between rows (when rowPitch exceeds
    // rowHeight) or beside the list gives -1.
    for (int i = 0; i < visibleRowCount() && scroll + i < count; ++i)
    {
        const auto top = rowTop(i);
        if (point.x >= layout.listLeft && point.x < right && point.y >= top &&
            point.y < top + layout.rowHeight)
            return scroll + i;
    }
    return -1;
}

void PresetBrowserBase::toggleFavourite(const Item& row)
{
    const auto key = presetKey(row);
    // The change is applied locally first so the star flips at once, whichever callback is
    // present.
    const bool favourite = !favourites.contains(key);
    if (favourite)
        favourites.add(key);
    else
        favourites.removeString(key);

    if (callbacks.setFavourite)
    {
        // The per-key callback is preferred; if neither callback exists, the change stays local
        // until the next reload fetches the favourites again.
        callbacks.setFavourite(key, favourite);
        // Stars set elsewhere while the browser was open show up too.
        if (callbacks.getFavourites)
            favourites = callbacks.getFavourites();
    }
    else if (callbacks.setFavourites)
    {
        callbacks.setFavourites(favourites);
    }
    repaint();
}

void PresetBrowserBase::resized()
{
    const int w = getWidth(), h = getHeight();
    // FACTORY sits 100 px left of USER (92 px wide plus an 8 px gap), and the search box stops 16
    // px short of FACTORY.
    const int userX = w - layout.userKeyFromRight, factoryX = userX - 100;
    userKey.setBounds(userX, layout.topKeyY, 92, 34);
    factoryKey.setBounds(factoryX, layout.topKeyY, 92, 34);
    search.setBounds(layout.searchLeft, layout.topKeyY, factoryX - 16 - layout.searchLeft, 34);

    const int bottomY = h - layout.bottomKeyFromBottom, keyHeight = layout.bottomKeyHeight;
    // From the right: LOAD, then SAVE AS 134 px to its left (124 wide plus 10), then DELETE 110 px
    // further left (100 wide plus 10).
    const int loadX = w - layout.loadKeyFromRight, saveAsX = loadX - 134, deleteX = saveAsX - 110;
    loadKey.setBounds(loadX, bottomY, 110, keyHeight);
    saveAsKey.setBounds(saveAsX, bottomY, 124, keyHeight);
    deleteKey.setBounds(deleteX, bottomY, 100, keyHeight);

    // Runs once, on the first layout with a real height, because visibleRowCount needs that
    // height; the scroll set here can be negative or too large, and the clampScroll below corrects
    // it.
    if (!scrolledToSelection && h > 0)
    {
        scrolledToSelection = true;
        const auto rows = visibleItems();
        for (int i = 0; i < (int)rows.size(); ++i)
            if (presetKey(rows[(size_t)i]) == selectedKey)
                scroll = i - 2; // the selected row lands third from the top
    }
    clampScroll();
}

bool PresetBrowserBase::keyPressed(const juce::KeyPress& key)
{
    const bool plain = hasNoModifier(key);
    // Escape is handled only when plain and when a close callback exists; otherwise it falls
    // through and is not consumed.
    if (key.isKeyCode(juce::KeyPress::escapeKey) && plain && callbacks.onClose)
    {
        callbacks.onClose();
        return true;
    }
    const auto rows = visibleItems();
    // With nothing listed, arrows and Return are left for other components.
    if (rows.empty())
        return false;

    const int count = (int)rows.size();
    // A position equal to count means the selection is not among the visible rows.
    int position = count;
    for (int i = 0; i < count; ++i)
        if (presetKey(rows[(size_t)i]) == selectedKey)
        {
            position = i;
            break;
        }

    const bool up = key.isKeyCode(juce::KeyPress::upKey), down = key.isKeyCode(juce::KeyPress::downKey);
    if ((up || down) && plain)
    {
        // An unseen selection makes either arrow pick the first row; otherwise the move stops at
        // the ends, so Down on the last of 5 rows stays at index 4.
        const int moved = position < count ? juce::jlimit(0, count - 1, position + (up ? -1 : 1)) : 0;
        select(rows[(size_t)moved]);
        // Scrolls only as far as needed to show the new row: with 11 rows in view and row 15
        // chosen, a scroll of 3 becomes 5, and a scroll of 20 becomes 15.
        const int lowest = juce::jmax(0, moved - visibleRowCount() + 1);
        scroll = scroll < lowest ? lowest : juce::jmin(scroll, moved);
        repaint();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::returnKey) && plain)
    {
        loadAndClose();
        return true;
    }
    return false;
}

void PresetBrowserBase::mouseDown(const juce::MouseEvent& event)
{
    const auto point = event.position;
    // Chips are tested before rows, and a chip click takes the first chip containing the point.
    if (const int chip = chipAt(point, false); chip >= 0)
    {
        category = chips[chip];
        scroll = 0;
        repaint();
        return;
    }
    const int index = rowAt(point);
    if (index < 0)
        return;
    // The row is copied so that it survives anything clickRow's callbacks do to the list.
    const auto row = visibleItems()[(size_t)index];
    clickRow(row, point, event.mods.isRightButtonDown());
}

void PresetBrowserBase::clickRow(const Item& row, juce::Point<float> point, bool rightButton)
{
    // A right click selects the row before opening the menu, so the keys match the row the menu
    // acts on.
    if (rightButton)
    {
        select(row);
        showRowMenu(row);
        return;
    }
    // A star click toggles the favourite without changing the selection or loading.
    if (onStar(point))
    {
        toggleFavourite(row);
        return;
    }
    select(row);
    if (layout.clickLoadsAndCloses)
        loadAndClose();
}

void PresetBrowserBase::mouseMove(const juce::MouseEvent& event)
{
    // Hover takes the last chip containing the point, while a click takes the first; the two
    // differ only where chips overlap.
    const int chip = chipAt(event.position, true);
    const int index = rowAt(event.position);
    // Stored as a position in view, which is what paintRows compares against.
    const int row = index < 0 || index - scroll < 0 ? -1 : index - scroll;
    // Repaints only when the hovered chip or row has changed, not on every move.
    if (chip != hoveredChip || row != hoveredRow)
    {
        hoveredChip = chip;
        hoveredRow = row;
        repaint();
    }
}

void PresetBrowserBase::mouseExit(const juce::MouseEvent&)
{
    hoveredChip = hoveredRow = -1;
    repaint();
}

void PresetBrowserBase::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One row per wheel event, whatever its size.
    scroll += wheel.deltaY < 0.0f ? 1 : -1;
    // Uses the same bounds as clampScroll, so a wheel turn can't scroll past the last full page.
    scroll = juce::jlimit(0, juce::jmax(0, (int)visibleItems().size() - visibleRowCount()), scroll);
    repaint();
}

juce::String PresetBrowserBase::getTooltip()
{
    if (hoveredRow < 0)
        return {};
    const auto rows = visibleItems();
    const auto index = (size_t)(scroll + hoveredRow);
    // The range check is needed because the list can shrink, for example after typing, while
    // hoveredRow still holds its old value.
    return index < rows.size() ? rows[index].description : juce::String();
}

void PresetBrowserBase::textEditorTextChanged(juce::TextEditor&)
{
    // New search text changes the rows, so the view returns to the top.
    scroll = 0;
    repaint();
}

void PresetBrowserBase::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape in the search box closes the browser, just as Escape on the browser does.
    if (callbacks.onClose)
        callbacks.onClose();
}
} // namespace orbel
