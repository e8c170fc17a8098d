#pragma once

#include "services/UpdateInfo.h"

namespace orbel::online
{

enum class BadgeKind
{
    none,
    update
};

// The answer to a manual check that found no update: the up-to-date text for state 1, empty for state 2,
// the could-not-check text otherwise.
juce::String updateResultText(int state);

// The update alert's text: "SOLK <latest> (<released>) is available." and one "· " line per note.
juce::String describeUpdate(const UpdateInfo& info);

juce::String updateAlertTitle();

// "UPDATE " + latest when an update is available and its version is known; empty (no badge) otherwise.
juce::String updateBadgeText(bool updateAvailable, const juce::String& latest);
juce::String updateBadgeText(bool updateAvailable, const UpdateInfo& info);

// The badge text for the process-wide checker's current result.
juce::String currentBadgeText();

BadgeKind badgeKind(const juce::String& badgeText);

// " · ", between the parts of one-line status texts.
juce::String middleDotSeparator();

} // namespace orbel::online
