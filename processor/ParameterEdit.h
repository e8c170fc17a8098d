#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace marqen
{

// One parameter's value before and after an edit of the user's, as one undoable action. Undo and redo set
// the parameter and tell the host, without a gesture, so that setting it records nothing again. Later edits
// of the same parameter in the same transaction join it.
class ParameterEdit : public juce::UndoableAction
{
  public:
    ParameterEdit(juce::AudioProcessorParameter& parameter, float before, float after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override;

  private:
    void setTo(float normalised);

    juce::AudioProcessorParameter& parameter;
    float before, after;
};

} // namespace marqen
