#include "uikit/TakesKeyboardWhenShown.h"

#include "uikit/WindowKeyboard.h"

namespace orbel
{
namespace
{
constexpr int tickMs = 100;
// How long after the window comes on screen its host's window may become the active one (a window manager
// activates a new window some time after it is mapped).
constexpr int watchedTicks = 4000 / tickMs;
// How long the window keeps the keyboard before it is left to the host: a window manager that activates the
// host's window late moves the X focus to it once more.
constexpr int heldTicks = 500 / tickMs;
} // namespace

TakesKeyboardWhenShown::TakesKeyboardWhenShown(juce::Component& component) : owner(component)
{
    startTimer(tickMs);
}

TakesKeyboardWhenShown::~TakesKeyboardWhenShown()
{
    stopTimer();
}

bool TakesKeyboardWhenShown::isOnScreen() const
{
    auto* peer = owner.getPeer();
    return peer != nullptr && owner.isShowing() && windowkeyboard::isOnScreen(*peer);
}

void TakesKeyboardWhenShown::timerCallback()
{
    const bool onScreen = isOnScreen();
    if (onScreen && !wasOnScreen)
    {
        ticksLeft = watchedTicks;
        ticksHeld = 0;
    }
    wasOnScreen = onScreen;
    if (!onScreen || ticksLeft == 0)
        return;
    --ticksLeft;

    auto* peer = owner.getPeer();
    switch (windowkeyboard::whereIsKeyboard(*peer))
    {
    case windowkeyboard::Place::thisWindow:
        if (++ticksHeld >= heldTicks)
            ticksLeft = 0;
        return;
    case windowkeyboard::Place::hostWindow:
        ticksHeld = 0;
        windowkeyboard::takeKeyboard(*peer);
        return;
    case windowkeyboard::Place::beside:
        // Another plug-in or a control of the host's took it: it stays there.
        ticksLeft = 0;
        return;
    case windowkeyboard::Place::elsewhere:
    case windowkeyboard::Place::offScreen:
        ticksHeld = 0;
        return;
    }
}
} // namespace orbel
