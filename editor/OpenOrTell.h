#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace marqen::ui
{
// Tells the user something that failed, with what they can do instead (the editor shows it in an alert).
using Tell = std::function<void(const juce::String& message)>;

// Opens one of the program's folders in the desktop's file manager, making it first when it is missing. When
// it cannot be made, tell says why; when no program opened it (xdg-open is missing or reported a failure),
// tell gives its path to open by hand. what names the folder in a sentence: "the presets folder". Both
// cases are logged.
void openFolderOrTell(const juce::File& folder, const juce::String& what, Tell tell);

// "The presets folder could not be opened: " and the rest, for what opened nothing; the place to open by hand
// follows on its own line.
juce::String notOpenedText(const juce::String& what, const juce::String& byHand);
} // namespace marqen::ui
