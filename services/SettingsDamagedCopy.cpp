/*
 * Names the numbered copies that a damaged settings file is moved to, and moves the file to the
 * first free one, logging the outcome.
 */
#include "services/SettingsDamagedCopy.h"

#include "services/Log.h"

namespace orbel::settings
{

juce::File damagedCopy(const juce::File& settingsFile, int number)
{
    const auto name = settingsFile.getFileName() + ".damaged";
    // A number of 1 or less gives "settings.xml.damaged"; 3 gives "settings.xml.damaged.3".
    return settingsFile.getSiblingFile(number <= 1 ? name : name + "." + juce::String(number));
}

bool moveDamagedSettingsAside(const juce::File& settingsFile, const juce::String& refusal, bool logFailure)
{
    int number = 1;
    // The search stops at maxDamagedCopies even when that copy exists, so once all ten are taken
    // the move always targets the tenth.
    while (number < maxDamagedCopies && damagedCopy(settingsFile, number).exists())
        ++number;
    const auto copy = damagedCopy(settingsFile, number);

    if (!settingsFile.moveFileTo(copy))
    {
        if (logFailure)
            appendLogLine("Settings file unreadable: " + settingsFile.getFullPathName() + " (" + refusal +
                          "), not moved to " + copy.getFileName() + ", not written");
        return false;
    }
    appendLogLine("Settings file unreadable: " + settingsFile.getFullPathName() + " (" + refusal +
                  "), moved to " + copy.getFileName());
    return true;
}

} // namespace orbel::settings
