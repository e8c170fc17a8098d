#pragma once

#include "services/UpdateChecker.h"

#include <functional>

namespace orbel::online
{

// Each editor's listener on the update checker: starts the automatic check when the editor opens and a
// manual check on request, and turns the checker's changes into the editor's three callbacks. Message
// thread only.
class EditorLink : public juce::ChangeListener
{
  public:
    explicit EditorLink(UpdateChecker& checker = updateChecker());
    ~EditorLink() override;

    // Every change of the checker.
    std::function<void()> onUpdateStateChanged;
    // An available update to present: a critical one not yet announced, or the answer to a manual check.
    std::function<void(const UpdateInfo&)> onUpdateAvailable;
    // The answer to a manual check that found no update or failed.
    std::function<void(const juce::String&)> onMessage;

    // The automatic check, as UpdateChecker::checkIfDue.
    void opened();
    // A check the user asked for; its own result reaches onUpdateAvailable or onMessage.
    void checkNow();

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

  private:
    void answerManualCheck();

    UpdateChecker& checker;
    // The checker's request number for the check the user asked for; 0 when none is waiting.
    juce::uint64 manualCheck = 0;
};

} // namespace orbel::online
