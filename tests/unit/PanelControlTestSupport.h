/*
 * Helpers for panel-control tests: they build mouse events and deliver a click straight to a
 * component's mouseDown and mouseUp, read and set a SolkProcessor parameter in plain units through
 * its value tree state, count the host-visible begins and ends of change gestures, and briefly run
 * the message loop. The parameter helpers set values without a gesture, so a GestureLog on the
 * same processor counts nothing for them.
 */
#pragma once

#include "processor/SolkProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace paneltest
{
// Uses the main mouse source with zero pressure, orientation, rotation and tilt; the component is
// both event and originating component, and the down position and time equal the event's, so the
// event is a press with no drag.
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks, false);
}

inline juce::ModifierKeys leftWith(int extraFlags)
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extraFlags);
}

inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

inline void click(juce::Component& component, juce::Point<float> position,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // Calls the handlers directly, so no peer or desktop routing is involved.
    component.mouseDown(mouseAt(component, position, mods));
    component.mouseUp(mouseAt(component, position, mods));
}

inline float plainOf(SolkProcessor& p, const char* id)
{
    // Reads the atomic raw value, which is already in plain units.
    return p.apvts.getRawParameterValue(id)->load();
}

inline void setPlain(SolkProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter(id);
    // Converts plain to 0..1 first; no gesture wraps the change.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// Counts the processor's change gestures, as the host sees them.
struct GestureLog : juce::AudioProcessorListener
{
    explicit GestureLog(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~GestureLog() override { processor.removeListener(this); }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ended; }
    juce::AudioProcessor& processor;
    int begun = 0, ended = 0;
};

// Lets posted work (the type-in field's deletion, the state manager's change messages) run.
inline void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
} // namespace paneltest
