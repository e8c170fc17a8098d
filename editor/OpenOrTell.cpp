/*
 * Opens folders in the file manager and, when that fails, builds the message for the user. When
 * the folder cannot be made, the failure is logged and reported through tell. When the launcher
 * fails, its callback reports the failure through tell, giving the path.
 */
#include "editor/OpenOrTell.h"

#include "services/DesktopLauncher.h"
#include "services/FileWrites.h"
#include "services/Log.h"

namespace marqen::ui
{
namespace
{
juce::String capitalised(const juce::String& text)
{
    // Upper-cases only the first character; an empty text stays empty.
    return text.substring(0, 1).toUpperCase() + text.substring(1);
}
} // namespace

juce::String notOpenedText(const juce::String& what, const juce::String& byHand)
{
    return capitalised(what) +
           " could not be opened: no program opened it (xdg-open is missing or failed). Open it by hand:\n" +
           byHand;
}

void openFolderOrTell(const juce::File& folder, const juce::String& what, Tell tell)
{
    if (const auto made = orbel::makeFolder(folder); !made)
    {
        orbel::appendLogLine("Folder not opened: " + folder.getFullPathName() + " (" +
                             orbel::describe(made, "it") + ")");
        if (tell)
            tell(capitalised(what) + " could not be opened: " + orbel::describe(made, "it") + ".");
        return;
    }
    // The result arrives later, through the callback. For that reason, folder, what and tell are
    // captured by value, and tell, which may be empty, is checked before it is called.
    orbel::desktop::openFolder(folder,
                               [folder, what, tell](bool opened)
                               {
                                   if (!opened && tell)
                                       tell(notOpenedText(what, folder.getFullPathName()));
                               });
}
} // namespace marqen::ui
