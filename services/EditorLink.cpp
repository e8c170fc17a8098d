#include "services/EditorLink.h"

#include "services/UpdateTexts.h"

namespace orbel::online
{

EditorLink::EditorLink(UpdateChecker& checkerToFollow) : checker(checkerToFollow)
{
    // A change posted before this link existed belongs to the listeners registered then.
    checker.dispatchPendingMessages();
    checker.addChangeListener(this);
}

EditorLink::~EditorLink()
{
    checker.removeChangeListener(this);
}

void EditorLink::opened()
{
    checker.checkIfDue();
}

void EditorLink::checkNow()
{
    manualCheck = checker.requestCheck();

    if (manualCheck == 0 && onMessage)
        onMessage(updateResultText(UpdateChecker::checkFailed));
}

void EditorLink::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &checker)
        return;

    if (onUpdateStateChanged)
        onUpdateStateChanged();

    // Only the change that follows the check made for this request answers it; an earlier check that was
    // running (or skipped by the 24-hour rule) when the user asked does not.
    const bool manualAnswered = manualCheck != 0 && checker.answeredRequests() >= manualCheck;
    if (manualAnswered)
        manualCheck = 0;

    if (checker.shouldShowCriticalOnce())
    {
        if (onUpdateAvailable)
            onUpdateAvailable(checker.getInfo());
        return;
    }

    if (manualAnswered)
        answerManualCheck();
}

void EditorLink::answerManualCheck()
{
    const int state = checker.state.load();

    if (state == UpdateChecker::updateAvailableState)
    {
        if (onUpdateAvailable)
            onUpdateAvailable(checker.getInfo());
    }
    else if (onMessage)
    {
        onMessage(updateResultText(state));
    }
}

} // namespace orbel::online
