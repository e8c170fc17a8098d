#include "uikit/TakesKeyboardWhenShown.h"

namespace orbel
{
namespace
{
using windowkeyboard::Place;

constexpr int tickMs = 100;
// How long a watch lasts: a window manager activates a new window some time after it is mapped.
constexpr int watchedTicks = 4000 / tickMs;
// How long the window keeps the keyboard before it is left to the host: a window manager or host that
// answers late moves the X focus to the host's window once more.
constexpr int heldTicks = 500 / tickMs;
} // namespace

TakesKeyboardWhenShown::TakesKeyboardWhenShown(juce::Component& component)
    : owner(component),
      windowsAround({[this] { windowMappingChanged(); }, [this] { focusCameIntoHostWindow(); }})
{
    owner.addMouseListener(this, true);
    owner.addComponentListener(this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    keptfocus::addDialogClosedListener(*this);
    followWindow();
}

TakesKeyboardWhenShown::~TakesKeyboardWhenShown()
{
    stopTimer();
    keptfocus::removeDialogClosedListener(*this);
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    owner.removeComponentListener(this);
    owner.removeMouseListener(this);
}

bool TakesKeyboardWhenShown::isOnScreen() const
{
    auto* peer = owner.getPeer();
    return peer != nullptr && owner.isShowing() && windowkeyboard::isOnScreen(*peer);
}

void TakesKeyboardWhenShown::startWatch(Watch why)
{
    watch = why;
    ticksLeft = watchedTicks;
    ticksHeld = 0;
    startTimer(tickMs);
}

void TakesKeyboardWhenShown::endWatch()
{
    watch = Watch::none;
    stopTimer();
}

// The component may have moved to another window (the framework makes a new one for it), or come or gone.
void TakesKeyboardWhenShown::componentParentHierarchyChanged(juce::Component&)
{
    followWindow();
}

void TakesKeyboardWhenShown::componentVisibilityChanged(juce::Component&)
{
    windowMappingChanged();
}

void TakesKeyboardWhenShown::followWindow()
{
    windowsAround.follow(owner.getPeer());
    windowMappingChanged();
}

void TakesKeyboardWhenShown::windowMappingChanged()
{
    const bool onScreen = isOnScreen();
    if (onScreen && !wasOnScreen)
        startWatch(Watch::shown);
    else if (!onScreen)
        endWatch();
    wasOnScreen = onScreen;
}

void TakesKeyboardWhenShown::focusCameIntoHostWindow()
{
    auto* peer = owner.getPeer();
    if (peer != nullptr && owner.isShowing() && windowkeyboard::whereIsKeyboard(*peer) == Place::hostWindow)
        startWatch(Watch::activated);
}

// A dialog of the component's (an alert, a file dialog: a window of its own) that had the keyboard has
// closed: for a moment the window takes the keyboard back from wherever among the host's own windows the
// window manager or the host puts it next (the host's main window, the window around this one, its focus
// proxy), until it has kept it; never from another program's window.
void TakesKeyboardWhenShown::keyboardHandedBackTo(juce::Component& component)
{
    if ((&component == &owner || owner.isParentOf(&component)) && isOnScreen())
        startWatch(Watch::dialogClosed);
}

void TakesKeyboardWhenShown::timerCallback()
{
    if (watch == Watch::none)
    {
        endWatch();
        return;
    }
    auto* peer = owner.getPeer();
    const auto place =
        peer != nullptr && owner.isShowing() ? windowkeyboard::whereIsKeyboard(*peer) : Place::offScreen;
    if (place == Place::offScreen)
    {
        wasOnScreen = false;
        endWatch();
        return;
    }
    follow(*peer, place);
    if (watch != Watch::none && --ticksLeft <= 0)
        watch = Watch::none;
    if (watch == Watch::none)
        endWatch();
}

void TakesKeyboardWhenShown::follow(juce::ComponentPeer& peer, Place place)
{
    switch (place)
    {
    case Place::thisWindow:
        if (++ticksHeld >= heldTicks)
            watch = Watch::none;
        return;
    case Place::hostWindow:
        ticksHeld = 0;
        if (watch != Watch::clicked || windowkeyboard::hasPointer(peer))
            windowkeyboard::takeKeyboard(peer);
        return;
    case Place::beside:
        // Another plug-in or a control of the host's took it: it stays there.
        watch = Watch::none;
        return;
    case Place::nowhere:
    case Place::hostElsewhere:
        // After one of the component's dialogs closed, the window manager hands the focus to a window of its
        // choosing (the host's main window), or to none: the keyboard was the component's, so it goes back.
        ticksHeld = 0;
        if (watch == Watch::dialogClosed)
            windowkeyboard::takeKeyboard(peer);
        return;
    case Place::ownWindow:
        // A dialog or menu of the plug-in's own, or its editor in another host window, has it: it keeps it.
        ticksHeld = 0;
        return;
    case Place::anotherProgram:
        // The user went to another program: the keys stay there, and a closed dialog's watch is over.
        ticksHeld = 0;
        if (watch == Watch::dialogClosed)
            watch = Watch::none;
        return;
    case Place::offScreen:
        ticksHeld = 0;
        return;
    }
}

// The framework tells of a lost focus before the component that lost it hears of it (both through the
// message loop, in that order): a field that closes when it loses the focus keeps it when the keyboard is
// taken back here.
void TakesKeyboardWhenShown::globalFocusChanged(juce::Component*)
{
    if (watch == Watch::none)
        return;
    if (auto* peer = owner.getPeer())
        if (const auto place = windowkeyboard::whereIsKeyboard(*peer); place == Place::hostWindow)
            follow(*peer, place);
}

void TakesKeyboardWhenShown::mouseDown(const juce::MouseEvent&)
{
    if (isOnScreen())
    {
        wasOnScreen = true;
        startWatch(Watch::clicked);
    }
}
} // namespace orbel
