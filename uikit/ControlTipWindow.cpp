#include "uikit/ControlTipWindow.h"

namespace orbel
{
namespace
{
// The framework's tooltip window looks this often; a pointer that moves further than quickMove between two
// looks has not come to rest, and the delay starts again.
constexpr int lookIntervalMs = 123;
constexpr float quickMove = 12.0f;

// A tip that changes this soon after one went shows at once, without the delay.
constexpr juce::uint32 followOnMs = 500;
} // namespace

// Every mouse event in the parent's components, its own included; a press or a wheel turn also dismisses the
// tip on screen.
class ControlTipWindow::PointerEvents : public juce::MouseListener
{
  public:
    explicit PointerEvents(ControlTipWindow& tips) : window(tips) {}

    void mouseEnter(const juce::MouseEvent& e) override { window.pointerAt(e.getScreenPosition()); }
    void mouseExit(const juce::MouseEvent& e) override { window.pointerAt(e.getScreenPosition()); }
    void mouseMove(const juce::MouseEvent& e) override { window.pointerAt(e.getScreenPosition()); }
    void mouseDrag(const juce::MouseEvent& e) override { window.pointerAt(e.getScreenPosition()); }
    void mouseUp(const juce::MouseEvent& e) override { window.pointerAt(e.getScreenPosition()); }

    void mouseDown(const juce::MouseEvent& e) override
    {
        window.dismiss();
        window.pointerAt(e.getScreenPosition());
    }

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        window.dismiss();
        window.pointerAt(e.getScreenPosition());
    }

  private:
    ControlTipWindow& window;
};

ControlTipWindow::ControlTipWindow(juce::Component& owner, int delay)
    : juce::Component("tooltip"), parent(&owner), delayMs(delay)
{
    setAlwaysOnTop(true);
    setOpaque(true);
    setAccessible(false);
    // The tip itself is never what the pointer is over.
    setInterceptsMouseClicks(false, false);
    owner.addChildComponent(this);

    if (juce::Desktop::getInstance().getMainMouseSource().canHover())
    {
        pointerEvents = std::make_unique<PointerEvents>(*this);
        owner.addMouseListener(pointerEvents.get(), true);
        // The program becoming the active one lets the tip under a resting pointer show.
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }
}

ControlTipWindow::~ControlTipWindow()
{
    stopTimer();
    hideTip();
    if (pointerEvents != nullptr)
    {
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        if (parent != nullptr)
            parent->removeMouseListener(pointerEvents.get());
    }
}

juce::String ControlTipWindow::getTipFor(juce::Component& component)
{
    auto* top = component.getTopLevelComponent();
    if (!pointerSeen || top->getComponentAt(top->getLocalPoint(nullptr, pointer)) != &component)
        return {};
    if (!juce::Process::isForegroundProcess() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};
    if (auto* client = dynamic_cast<juce::TooltipClient*>(&component))
        if (!component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();
    return {};
}

void ControlTipWindow::hideTip()
{
    if (!isVisible())
        return;
    tipShowing = {};
    dismissed = false;
    setVisible(false);
    lastHideTime = juce::Time::getApproximateMillisecondCounter();
}

void ControlTipWindow::paint(juce::Graphics& g)
{
    getLookAndFeel().drawTooltip(g, tipShowing, getWidth(), getHeight());
}

std::unique_ptr<juce::AccessibilityHandler> ControlTipWindow::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler(*this);
}

void ControlTipWindow::timerCallback()
{
    look();
}

void ControlTipWindow::globalFocusChanged(juce::Component*)
{
    look();
}

void ControlTipWindow::pointerAt(juce::Point<int> screenPosition)
{
    if (!pointerSeen)
        pointerSample = screenPosition;
    pointerSeen = true;
    pointer = screenPosition;
    look();
}

void ControlTipWindow::dismiss()
{
    if (isVisible())
        dismissed = true;
}

// What the framework's tooltip window does at each of its looks, with the pointer where the events last put
// it.
void ControlTipWindow::look()
{
    const auto now = juce::Time::getApproximateMillisecondCounter();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = mouse.isTouch() ? nullptr : mouse.getComponentUnderMouse();
    if (under != nullptr && under->getPeer() != getPeer())
    {
        // The pointer is in another window: this one's tip stays as it is until it comes back.
        lookAgainWhenDue(now);
        return;
    }

    const auto tip = under != nullptr ? getTipFor(*under) : juce::String();
    const bool movedQuickly = pointerMovedQuickly(now);
    const bool tipChanged = tip != lastTipUnderMouse || under != lastComponentUnderMouse.getComponent();
    lastComponentUnderMouse = under;
    lastTipUnderMouse = tip;
    if (tipChanged || dismissed || movedQuickly)
        lastChangeTime = now;

    if (isVisible() || now < lastHideTime + followOnMs)
    {
        if (under == nullptr || dismissed || tip.isEmpty())
            hideTip();
        else if (tipChanged)
            show(tip);
    }
    else if (tip.isNotEmpty() && tip != tipShowing && now > lastChangeTime + (juce::uint32)delayMs)
    {
        show(tip);
    }
    lookAgainWhenDue(now);
}

// Whether the pointer went further than a quick move since the last sample, taken at most a look's interval
// ago.
bool ControlTipWindow::pointerMovedQuickly(juce::uint32 now)
{
    const bool quick = pointer.toFloat().getDistanceFrom(pointerSample.toFloat()) > quickMove;
    if (quick || now >= sampledAt + (juce::uint32)lookIntervalMs)
    {
        pointerSample = pointer;
        sampledAt = now;
    }
    return quick;
}

// Not where the last press was: a click leaves no tip behind until the pointer moves.
void ControlTipWindow::show(const juce::String& tip)
{
    const auto pressedAt = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition();
    if (parent == nullptr || pressedAt.roundToInt() == pointer)
        return;
    if (tipShowing != tip)
    {
        tipShowing = tip;
        repaint();
    }
    setBounds(getLookAndFeel().getTooltipBounds(tip, parent->getLocalPoint(nullptr, pointer),
                                                parent->getLocalBounds()));
    setVisible(true);
    toFront(false);
    dismissed = false;
}

// A tip on screen is looked at as often as the framework's window looks, so that it goes as soon as its
// control is covered or gone; a tip that waits for its delay is looked at once, when it is due. Otherwise
// only the next mouse event looks again.
void ControlTipWindow::lookAgainWhenDue(juce::uint32 now)
{
    const auto due = lastChangeTime + (juce::uint32)delayMs + 1;
    if (isVisible())
        startTimer(lookIntervalMs);
    else if (lastTipUnderMouse.isNotEmpty() && lastTipUnderMouse != tipShowing && due > now)
        startTimer((int)(due - now));
    else
        stopTimer();
}
} // namespace orbel
