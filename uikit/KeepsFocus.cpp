/*
 * Keeps track of which component should hold the keyboard focus. One weak, process-wide holder
 * records the last component that gained focus, or that asked for it and could not take it.
 * returnLater captures a component so focus can be handed back to it later and listeners told.
 * gained sends focus back to the holder when another component on the same peer takes it directly
 * while the holder can still hold it. All of this runs on the message thread.
 */
#include "uikit/KeepsFocus.h"

namespace orbel::keptfocus
{
namespace
{
// The component that was given the focus last (or asked for it) and has not lost it since. Message thread
// only, as the framework's own focus.
juce::WeakReference<juce::Component>& holder()
{
    static juce::WeakReference<juce::Component> component;
    return component;
}

// Set while gained hands focus back, so the nested gained call for the regrab simply records the
// holder instead of bouncing focus again.
bool returning = false;

juce::ListenerList<DialogClosedListener>& dialogClosedListeners()
{
    static juce::ListenerList<DialogClosedListener> listeners;
    return listeners;
}

bool canHoldFocus(juce::Component& component)
{
    return component.isShowing() && component.getWantsKeyboardFocus() &&
           !component.isCurrentlyBlockedByAnotherModalComponent();
}
} // namespace

void request(juce::Component& component)
{
    if (component.isShowing())
        component.grabKeyboardFocus();
    // A hidden component, or one the grab failed to reach, is still remembered if it wants focus,
    // so current and returnLater can hand focus to it later.
    if (!component.hasKeyboardFocus(false) && component.getWantsKeyboardFocus())
        holder() = &component;
}

juce::Component* current()
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        return focused;
    return holder().get();
}

std::function<void()> returnLater(juce::Component* within)
{
    auto* had = current();
    // A focused component outside within, or no focused component at all, is replaced by within
    // itself. A null within accepts any focused component.
    const bool inside = had != nullptr && (had == within || within == nullptr || within->isParentOf(had));
    if (!inside)
        had = within;
    return [component = juce::Component::SafePointer<juce::Component>(had)]
    {
        if (component != nullptr)
            request(*component);
        // Listeners hear only when the component still exists. Focus may still not have been given
        // to it, for example when it is hidden.
        if (auto* handedBack = component.getComponent())
            dialogClosedListeners().call([handedBack](DialogClosedListener& listener)
                                         { listener.keyboardHandedBackTo(*handedBack); });
    };
}

void addDialogClosedListener(DialogClosedListener& listener)
{
    dialogClosedListeners().add(&listener);
}

void removeDialogClosedListener(DialogClosedListener& listener)
{
    dialogClosedListeners().remove(&listener);
}

void gained(juce::Component& component, juce::Component::FocusChangeType cause)
{
    auto* const previous = holder().get();
    // Focus is sent back only on a direct change, outside a return already under way, to a
    // different component on the same peer as the holder. The holder must still be showing, want
    // focus and not be blocked by a modal component.
    const bool handedBack = cause == juce::Component::focusChangedDirectly && !returning &&
                            previous != nullptr && previous != &component &&
                            juce::Component::getCurrentlyFocusedComponent() == &component &&
                            previous->getPeer() == component.getPeer() && canHoldFocus(*previous);
    if (!handedBack)
    {
        holder() = &component;
        return;
    }
    const juce::ScopedValueSetter<bool> returningFocus(returning, true);
    previous->grabKeyboardFocus();
}

void lost(juce::Component& component)
{
    // Clears the holder only when the component losing focus is the holder, so a stale loss cannot
    // wipe a newer holder.
    if (holder().get() == &component)
        holder() = nullptr;
}
} // namespace orbel::keptfocus
