#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// A path with the user's private folders replaced by the platform's own names for them: a path inside the
// application-data folder starts "~/.config" ("%APPDATA%" on Windows), inside the documents folder
// "~/Documents" ("%USERPROFILE%\Documents"), inside the home folder "~" ("%USERPROFILE%")
// (first match wins; a folder matches only the whole folder or a path continuing with a separator, so a
// sibling such as /home/alice2 is not taken for /home/alice). Any other path is reduced to its last part, so
// the user's name never shows.
juce::String anonymisePath(const juce::String& fullPath);

// "Settings: " + the anonymised settings folder, "Log: " + the anonymised "solk.log" path.
juce::StringArray pathInfoText();

} // namespace orbel
