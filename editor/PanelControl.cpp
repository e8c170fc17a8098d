/*
 * Holds what every panel control shares: the getter for its parameter and the gesture bracket
 * around changes. The getter is called anew on each use, so the parameter may be absent.
 * beginGesture records the parameter in gestureParameter, setValue writes only to that recorded
 * parameter, and endGesture releases it, so setValue does nothing outside a begin/end pair.
 */
#include "editor/PanelControl.h"

#include "editor/ValueBubble.h"

namespace solk::ui
{
PanelControl::PanelControl(std::function<juce::RangedAudioParameter*()> parameterGetter,
                           juce::UndoManager* undo)
    : parameter(std::move(parameterGetter)), undoManager(undo)
{
}

PanelControl::~PanelControl()
{
    endGesture();
}

float PanelControl::currentValue() const
{
    auto* p = parameter ? parameter() : nullptr;
    // -1 is never a normalised value. With no parameter, the result matches lastValue's starting
    // -1, so no repaint happens; with a parameter, the first update always repaints.
    return p != nullptr ? p->getValue() : -1.0f;
}

void PanelControl::updateFromParameter()
{
    const float value = currentValue();
    if (!juce::approximatelyEqual(value, lastValue))
    {
        lastValue = value;
        repaint();
    }
}

juce::Rectangle<float> PanelControl::bubbleArea()
{
    return getLocalBounds().toFloat();
}

void PanelControl::addPictures(std::vector<AssetStore::Picture>&) const {}

void PanelControl::beginGesture()
{
    gestureParameter = parameter ? parameter() : nullptr;
    if (gestureParameter == nullptr)
        return;
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    gestureParameter->beginChangeGesture();
}

void PanelControl::setValue(float normalised)
{
    // Writes that would not change the value are skipped, so a drag held still sends nothing to
    // the host.
    if (gestureParameter != nullptr && !juce::approximatelyEqual(gestureParameter->getValue(), normalised))
        gestureParameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, normalised));
}

void PanelControl::endGesture()
{
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
    // Cleared so that a second endGesture, such as the one from the destructor, does nothing.
    gestureParameter = nullptr;
}

void PanelControl::setValueWithGesture(float normalised)
{
    beginGesture();
    setValue(normalised);
    endGesture();
}

void PanelControl::showBubble()
{
    auto* p = parameter ? parameter() : nullptr;
    // While the bubble is being typed into, it is left alone, so showing the value does not
    // replace the entry.
    if (bubble == nullptr || p == nullptr || bubble->isTyping())
        return;
    bubble->showFor(*this, bubbleArea(), *p);
}
} // namespace solk::ui
