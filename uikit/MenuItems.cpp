#include "uikit/MenuItems.h"

#include "uikit/TipRow.h"

namespace orbel
{
// Items are made from their text so they carry the framework's non-zero ID: a row whose ID is 0 can
// never be chosen, and its action would never run.
juce::PopupMenu::Item menuItem(const juce::String& text, const juce::String& hint,
                               std::function<void()> action, bool enabled, bool ticked)
{
    juce::PopupMenu::Item item(text);
    item.shortcutKeyDescription = hint;
    item.action = std::move(action);
    item.isEnabled = enabled;
    item.isTicked = ticked;
    return item;
}

juce::PopupMenu::Item subMenuItem(const juce::String& text, const juce::PopupMenu& subMenu,
                                  const juce::String& hint)
{
    juce::PopupMenu::Item item(text);
    item.subMenu = std::make_unique<juce::PopupMenu>(subMenu);
    item.shortcutKeyDescription = hint;
    return item;
}

void addItemWithTip(juce::PopupMenu& menu, juce::PopupMenu::Item item, const juce::String& tip)
{
    item.customComponent = new TipRow(item, tip);
    menu.addItem(std::move(item));
}
} // namespace orbel
