/*
 * Builds alert windows with the caller's title, message and optional look-and-feel. Each dialog
 * adds buttons that return 1 for the affirmative answer and 0 for the dismissive one, then hands
 * the window to openAlert. openAlert enters the modal state and, on any answer, first restores the
 * focus and then runs that dialog's own result callback.
 */
#include "uikit/AlertDialogs.h"

#include "services/DesktopLauncher.h"
#include "services/UpdateTexts.h"
#include "uikit/KeepsFocus.h"

namespace orbel
{
namespace
{
constexpr int affirmative = 1;
constexpr int dismissive = 0;

juce::AlertWindow* makeAlert(juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                             const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow(title, message, juce::MessageBoxIconType::NoIcon, parent);
    if (lookAndFeel != nullptr && &window->getLookAndFeel() != lookAndFeel)
        window->setLookAndFeel(lookAndFeel);
    return window;
}
} // namespace

// From here on the modal-component manager owns the window and deletes it once it is dismissed.
void openAlert(juce::AlertWindow* window, std::function<void(int)> onResult)
{
    // returnLater is called here, before the window goes modal and takes the focus, so it captures
    // the focus as it was when the alert opened.
    const auto answered = [returnFocus = keptfocus::returnLater(), onResult = std::move(onResult)](int result)
    {
        returnFocus();
        if (onResult)
            onResult(result);
    };
    window->enterModalState(true, juce::ModalCallbackFunction::create(answered), true);
}

void askYesNo(juce::Component* parent, juce::LookAndFeel* lookAndFeel, const juce::String& title,
              const juce::String& message, const juce::String& yesText, const juce::String& noText,
              std::function<void()> onYes)
{
    auto* window = makeAlert(parent, lookAndFeel, title, message);
    window->addButton(yesText, affirmative, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton(noText, dismissive, juce::KeyPress(juce::KeyPress::escapeKey));
    // The action usually works on the parent; an answer given after the parent has gone does nothing.
    const bool hasParent = parent != nullptr;
    openAlert(window,
              [onYes = std::move(onYes), hasParent,
               guard = juce::Component::SafePointer<juce::Component>(parent)](int result)
              {
                  if (result != affirmative || !onYes || (hasParent && guard == nullptr))
                      return;
                  onYes();
              });
}

void showUpdateAlert(juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                     const online::UpdateInfo& update)
{
    auto* window = makeAlert(parent, lookAndFeel, "Update available", online::describeUpdate(update));
    const bool offersDownload = update.hasDownload();
    // Without a download link only LATER is shown. The result check also requires offersDownload,
    // so a 1 alone opens nothing.
    if (offersDownload)
        window->addButton("DOWNLOAD", affirmative, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("LATER", dismissive, juce::KeyPress(juce::KeyPress::escapeKey));
    openAlert(window,
              [link = update.downloadUrl, offersDownload](int result)
              {
                  if (result == affirmative && offersDownload)
                      desktop::openWebAddress(link);
              });
}

void showMessage(juce::Component* parent, juce::LookAndFeel* lookAndFeel, const juce::String& title,
                 const juce::String& message)
{
    auto* window = makeAlert(parent, lookAndFeel, title, message);
    // Return and Escape both press the one button, which returns 0. The empty callback leaves
    // openAlert only restoring the focus.
    window->addButton("OK", dismissive, juce::KeyPress(juce::KeyPress::returnKey),
                      juce::KeyPress(juce::KeyPress::escapeKey));
    openAlert(window, nullptr);
}
} // namespace orbel
