#pragma once

#include <juce_core/juce_core.h>

namespace orbel::settings
{

constexpr int maxDamagedCopies = 10;

// Where the damaged settings file number n (1 to maxDamagedCopies) is kept: settings.xml.damaged for 1,
// then settings.xml.damaged.2 and so on.
juce::File damagedCopy(const juce::File& settingsFile, int number);

// Moves a settings file that cannot be read out of the way before a write replaces it, to the first free
// damaged copy, and logs the move. Copies are never replaced but the last: the first one holds the settings
// from before anything went wrong, and the bound keeps a file damaged again and again from filling the
// folder. False when the file stays where it is; that is logged only when logFailure is true, so that a
// folder that refuses every change does not fill the log.
bool moveDamagedSettingsAside(const juce::File& settingsFile, const juce::String& refusal, bool logFailure);

} // namespace orbel::settings
