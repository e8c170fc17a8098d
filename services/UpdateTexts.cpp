/*
 * Builds the user-facing texts for update checks: the result of a manual check, the alert body and
 * title, and the badge and its kind. currentBadgeText ties the badge to the process-wide checker.
 * The rest only format what they are given.
 */
#include "services/UpdateTexts.h"

#include "services/UpdateChecker.h"

namespace orbel::online
{

namespace
{
const juce::juce_wchar middleDot = 0x00b7;
}

juce::String updateResultText(int state)
{
    if (state == UpdateChecker::upToDate)
        return "You're up to date: SOLK 1.0.1 is the latest version.";
    if (state == UpdateChecker::updateAvailableState)
        return {};
    return "Could not check for updates. Check the connection and try again later.";
}

juce::String describeUpdate(const UpdateInfo& info)
{
    auto text = "SOLK " + info.latest;

    if (info.released.isNotEmpty())
        text << " (" << info.released << ")";

    text << " is available.";

    for (const auto& note : info.notes)
        text << "\n" << juce::String::charToString(middleDot) << " " << note;

    return text;
}

juce::String updateAlertTitle()
{
    return "Update available";
}

juce::String updateBadgeText(bool updateAvailable, const juce::String& latest)
{
    return updateAvailable && latest.isNotEmpty() ? "UPDATE " + latest : juce::String();
}

juce::String updateBadgeText(bool updateAvailable, const UpdateInfo& info)
{
    return updateBadgeText(updateAvailable, info.latest);
}

juce::String currentBadgeText()
{
    auto& checker = updateChecker();
    // The flag and the info are read under separate locks of the checker, one after the other.
    return updateBadgeText(checker.isUpdateAvailable(), checker.getInfo().latest);
}

BadgeKind badgeKind(const juce::String& badgeText)
{
    // Any text starting with "UPDATE" counts as an update badge. An empty text gives none.
    return badgeText.startsWith("UPDATE") ? BadgeKind::update : BadgeKind::none;
}

juce::String middleDotSeparator()
{
    return " " + juce::String::charToString(middleDot) + " ";
}

} // namespace orbel::online
