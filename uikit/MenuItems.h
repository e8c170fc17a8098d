#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orbel
{
// A menu row with a right-hand hint (carried as the item's shortcut-key text) and its own action.
juce::PopupMenu::Item menuItem(const juce::String& text, const juce::String& hint,
                               std::function<void()> action, bool enabled = true, bool ticked = false);

// A row that opens a copy of subMenu (its items and its look).
juce::PopupMenu::Item subMenuItem(const juce::String& text, const juce::PopupMenu& subMenu,
                                  const juce::String& hint = {});

// Adds the item as a row that shows tip as a tooltip while the pointer rests on it.
void addItemWithTip(juce::PopupMenu& menu, juce::PopupMenu::Item item, const juce::String& tip);
} // namespace orbel
