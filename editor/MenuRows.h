#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace marqen::ui
{
// "ON" or "OFF", the right-hand text of a switch row.
juce::String onOffText(bool on);

// Adds a separator unless the menu is empty or already ends with one, so two never follow each other.
void addSeparatorIfNeeded(juce::PopupMenu& menu);

// True when the menu holds at least one row that is not a separator.
bool hasRows(const juce::PopupMenu& menu);

// Sets a parameter as the user would: begin a gesture, set the value telling the host, end the gesture.
void gestureSet(juce::RangedAudioParameter& parameter, float normalisedValue);

// The choice index of the current and of the default value: the plain value, rounded.
int currentIndex(const juce::RangedAudioParameter& parameter);
int defaultIndex(const juce::RangedAudioParameter& parameter);
} // namespace marqen::ui
