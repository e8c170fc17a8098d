/*
 * Hides the user's private folders in paths shown in support text. anonymisePath tries each
 * placeholder folder in turn and swaps the first one that contains the path for the platform's
 * usual name. A path in none of them keeps only its last part. pathInfoText applies this to the
 * settings folder and the log file.
 */
#include "services/SystemInfoPaths.h"

#include "services/Log.h"
#include "services/Settings.h"

namespace orbel
{

namespace
{
struct Placeholder
{
    juce::File::SpecialLocationType folder;
    const char* text;
};

// Each platform's own names for the folders, as its users write them.
const Placeholder placeholders[] = {
#if JUCE_WINDOWS
    {juce::File::userApplicationDataDirectory, "%APPDATA%"},
    {juce::File::userDocumentsDirectory, "%USERPROFILE%\\Documents"},
    {juce::File::userHomeDirectory, "%USERPROFILE%"},
#else
    {juce::File::userApplicationDataDirectory, "~/.config"},
    {juce::File::userDocumentsDirectory, "~/Documents"},
    {juce::File::userHomeDirectory, "~"},
#endif
};

bool isSeparator(juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

bool liesInside(const juce::String& path, const juce::String& folder)
{
    // The prefix match ignores case, and an empty folder never matches anything.
    if (folder.isEmpty() || !path.startsWithIgnoreCase(folder))
        return false;

    // With the folder "/home/user", "/home/user/x" matches because the next character is '/', and
    // "/home/user2/x" does not. A folder ending in a separator matches any path that starts with
    // it.
    return path.length() == folder.length() || isSeparator(folder.getLastCharacter()) ||
           isSeparator(path[folder.length()]);
}

juce::String lastPart(const juce::String& path)
{
    // When there is no separator, lastIndexOfChar gives -1 and the whole path is kept.
    // "C:\a\b.txt" gives "b.txt".
    const auto lastSeparator = juce::jmax(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    return path.substring(lastSeparator + 1);
}
} // namespace

juce::String anonymisePath(const juce::String& fullPath)
{
    for (const auto& placeholder : placeholders)
    {
        const auto folder = juce::File::getSpecialLocation(placeholder.folder).getFullPathName();

        if (liesInside(fullPath, folder))
            return placeholder.text + fullPath.substring(folder.length());
    }

    return lastPart(fullPath);
}

juce::StringArray pathInfoText()
{
    return {"Settings: " + anonymisePath(settings::defaultFolder().getFullPathName()),
            "Log: " + anonymisePath(logsFolder().getChildFile("solk.log").getFullPathName())};
}

} // namespace orbel
