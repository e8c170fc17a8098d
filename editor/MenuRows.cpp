/*
 * Small helpers for building the popup menus of parameter choices: the on/off text of a row,
 * separator bookkeeping, a one-shot gesture setter, and the choice index of a parameter's current
 * or default value.
 */
#include "editor/MenuRows.h"

namespace marqen::ui
{
juce::String onOffText(bool on)
{
    return on ? "ON" : "OFF";
}

void addSeparatorIfNeeded(juce::PopupMenu& menu)
{
    bool endsWithSeparator = true; // an empty menu gets none either
    // The loop walks every row, so the flag ends up describing only the last row.
    for (juce::PopupMenu::MenuItemIterator rows(menu); rows.next();)
        endsWithSeparator = rows.getItem().isSeparator;
    if (!endsWithSeparator)
        menu.addSeparator();
}

bool hasRows(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator rows(menu); rows.next();)
        if (!rows.getItem().isSeparator)
            return true;
    return false;
}

void gestureSet(juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalisedValue);
    parameter.endChangeGesture();
}

namespace
{
int plainIndexOf(const juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The value is clamped before conversion, so an out-of-range value still gives an index inside
    // the range; with a range of 0..4, 0.5 gives 2.
    return juce::roundToInt(parameter.convertFrom0to1(juce::jlimit(0.0f, 1.0f, normalisedValue)));
}
} // namespace

int currentIndex(const juce::RangedAudioParameter& parameter)
{
    return plainIndexOf(parameter, parameter.getValue());
}

int defaultIndex(const juce::RangedAudioParameter& parameter)
{
    return plainIndexOf(parameter, parameter.getDefaultValue());
}
} // namespace marqen::ui
