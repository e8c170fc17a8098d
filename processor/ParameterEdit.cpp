/*
 * Records one parameter's normalised value before and after an edit; perform sets the after value
 * and undo sets the before value.
 */
#include "processor/ParameterEdit.h"

namespace marqen
{

ParameterEdit::ParameterEdit(juce::AudioProcessorParameter& p, float from, float to)
    : parameter(p), before(from), after(to)
{
}

bool ParameterEdit::perform()
{
    setTo(after);
    return true;
}

bool ParameterEdit::undo()
{
    setTo(before);
    return true;
}

juce::UndoableAction* ParameterEdit::createCoalescedAction(juce::UndoableAction* next)
{
    // Joins only a later edit of the same parameter object, keeping this edit's start and the
    // later edit's end; 0.2→0.4 then 0.4→0.7 becomes 0.2→0.7.
    const auto* later = dynamic_cast<ParameterEdit*>(next);
    if (later == nullptr || &later->parameter != &parameter)
        return nullptr;
    return new ParameterEdit(parameter, before, later->after);
}

void ParameterEdit::setTo(float normalised)
{
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost(normalised);
}

} // namespace marqen
