#include "uikit/DoubleClickShield.h"

namespace orbel
{
namespace
{
// The framework counts two presses as a double click while they are closer than this each way.
constexpr int doubleClickReach = 7;
} // namespace

DoubleClickShield::DoubleClickShield()
{
    setInterceptsMouseClicks(true, false);
    setVisible(false);
}

DoubleClickShield::~DoubleClickShield()
{
    stopTimer();
}

void DoubleClickShield::shieldLastPressOn(const juce::Component& closing, juce::Time shownSince)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || !closing.isShowing())
        return;
    const auto& pointer = juce::Desktop::getInstance().getMainMouseSource();
    const auto pressed = pointer.getLastMouseDownPosition().roundToInt();
    const auto elapsed =
        (int)(juce::Time::getCurrentTime() - pointer.getLastMouseDownTime()).inMilliseconds();
    const int left = juce::MouseEvent::getDoubleClickTimeout() - juce::jmax(0, elapsed);
    if (left <= 0 || pointer.getLastMouseDownTime() < shownSince ||
        !closing.getScreenBounds().contains(pressed))
        return;
    const auto reach =
        juce::Rectangle<int>(2 * doubleClickReach + 1, 2 * doubleClickReach + 1).withCentre(pressed);
    stand(parent->getLocalArea(nullptr, reach), left);
}

void DoubleClickShield::stand(juce::Rectangle<int> area, int milliseconds)
{
    setBounds(area);
    setVisible(true);
    toFront(false);
    startTimer(milliseconds);
}

void DoubleClickShield::stepAside()
{
    stopTimer();
    setVisible(false);
}

// The press and its double click were taken; the next click goes through.
void DoubleClickShield::mouseUp(const juce::MouseEvent&)
{
    stepAside();
}

// No second press came in time.
void DoubleClickShield::timerCallback()
{
    if (!isMouseButtonDown())
        stepAside();
}
} // namespace orbel
