#pragma once

#include "services/UpdateInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Small modal alert windows over the editor. Each call returns at once; the window deletes itself once it
// is answered, and any answer arrives later on the message thread.
namespace orbel
{
// Opens the window as a modal alert that deletes itself once it is answered. The keyboard focus then goes
// back to the component that had it when the window opened, before onResult (which may be empty) runs:
// the alert is a window of its own, and once it closes the window manager hands the X focus to a window of
// its choosing.
void openAlert(juce::AlertWindow* window, std::function<void(int)> onResult);

// Two buttons: yesText (Return) runs onYes, noText (Escape) only closes. onYes is skipped when the parent
// was deleted while the window was open.
void askYesNo(juce::Component* parent, juce::LookAndFeel* lookAndFeel, const juce::String& title,
              const juce::String& message, const juce::String& yesText, const juce::String& noText,
              std::function<void()> onYes);

// "Update available" with the release notes; "DOWNLOAD" opens the link in the browser and is offered only
// for a usable link, "LATER" closes.
void showUpdateAlert(juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                     const online::UpdateInfo& update);

// One "OK" button that Return or Escape also presses.
void showMessage(juce::Component* parent, juce::LookAndFeel* lookAndFeel, const juce::String& title,
                 const juce::String& message);
} // namespace orbel
