#pragma once

#include "uikit/GlassButton.h"
#include "uikit/KeepsFocus.h"
#include "uikit/PresetBrowserLayout.h"
#include "uikit/PresetBrowserRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbel
{
// A searchable, filterable list of factory and user presets with category chips, favourites, a row menu
// and keys to load, save and delete. It knows nothing of the preset store: everything goes through the
// callback record it owns. The product's browser and the kit's browser are this component with their own
// layout and loading gesture.
class PresetBrowserBase : public KeepsFocus<juce::Component>,
                          public juce::TooltipClient,
                          public juce::TextEditor::Listener
{
  public:
    using Item = PresetBrowserItem;
    using ChipLook = PresetBrowserChipLook;
    using Callbacks = PresetBrowserCallbacks;

    ~PresetBrowserBase() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    juce::String getTooltip() override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    // Fetches the rows and favourites again and rebuilds the chips; keeps the selection.
    void reload();
    juce::PopupMenu rowMenu(const Item& row);

    // How many rows fit at the current height (at least one).
    int visibleRowCount() const;

  protected:
    PresetBrowserBase(Callbacks browserCallbacks, const PresetBrowserLayout& browserLayout);

    // The rows shown for the current chip, search text and kind switches, in their order.
    std::vector<Item> visibleItems() const;
    // The row of the selected key among all rows, not only the visible ones.
    const Item* selectedItem() const;
    void select(const Item& row);
    void updateKeys();
    void loadSelected();
    // Index into visibleItems of the row under the point, or -1.
    int rowAt(juce::Point<float> point) const;
    void toggleFavourite(const Item& row);
    void remove(const Item& row);
    void askToRemoveForGood(const Item& row, const juce::String& trashRefusal);
    void rename(const Item& row);

    // The point lies on the star of the row under it, where a click toggles the favourite.
    bool onStar(juce::Point<float> point) const;

  private:
    friend struct PresetBrowserTestAccess;
    struct Columns;

    const PresetBrowserLayout& layout;

    Callbacks callbacks;
    std::vector<Item> items;
    juce::StringArray chips;
    juce::StringArray favourites;
    juce::String category{"All"};
    juce::String selectedKey;
    KeepsFocus<juce::TextEditor> search;
    GlassButton factoryKey{"FACTORY"}, userKey{"USER"}, deleteKey{"DELETE"}, saveAsKey{"SAVE AS..."},
        loadKey{"LOAD"};
    bool showFactory = true;
    bool showUser = true;
    bool scrolledToSelection = false;
    int scroll = 0;
    int hoveredChip = -1;
    int hoveredRow = -1;

    // Where the desktop puts deleted files, as the texts about deleting name it: the trash on Linux.
    static juce::String trashName();

    float listWidth() const;
    float rowTop(int rowInView) const;
    juce::Rectangle<float> starBox(float top) const;
    juce::StringArray recentKeys() const;
    void clampScroll();
    void setUpSearchBox();
    void setUpKeys();
    void clickRow(const Item& row, juce::Point<float> point, bool rightButton);
    void loadAndClose();
    void showRowMenu(const Item& row);

    int chipAt(juce::Point<float> point, bool lastHit) const;
    juce::Rectangle<float> chipBounds(int chip) const;

    void paintPanel(juce::Graphics&) const;
    void paintSearchField(juce::Graphics&) const;
    void paintChips(juce::Graphics&) const;
    void paintHeaders(juce::Graphics&, const Columns&) const;
    void paintRows(juce::Graphics&, const std::vector<Item>& rows, const Columns&) const;
    void paintRow(juce::Graphics&, const Item& row, float top, bool hovered, const Columns&) const;
    void paintColourChip(juce::Graphics&, const Item& row, float top, const Columns&) const;
    void paintEmptyOrThumb(juce::Graphics&, const std::vector<Item>& rows) const;
    void paintFooter(juce::Graphics&) const;
    Columns columns() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowserBase)
};
} // namespace orbel
