#pragma once

#include "processor/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace marqen
{

// A preset value set maps parameter IDs to plain (not normalised) values held as doubles. A missing,
// non-numeric or non-finite value stands for the parameter's default; values are clamped when read.

// "bypass", "delta" and "sclisten" belong to the session, never to presets, A/B slots or comparisons.
bool isExcludedParameter(const juce::String& parameterID);
bool isStoredInPresets(const juce::RangedAudioParameter& parameter);

float presetValueFor(const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values);

juce::NamedValueSet captureValues(juce::AudioProcessorValueTreeState& state);
void captureParameterState(juce::AudioProcessorValueTreeState& state, juce::NamedValueSet& values);

// Replaces out by every stored parameter's value as input gives it, in parameter order: a complete, clamped
// copy. out may be input itself.
void captureParameterValues(juce::AudioProcessorValueTreeState& state, juce::NamedValueSet& out,
                            const juce::NamedValueSet& input);

// Sets every stored parameter that the set would change, each inside its own gesture with host
// notification; returns how many changed.
int applyPresetValues(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& values);
int countChangedParameters(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& values);

juce::NamedValueSet factoryPresetValues(const FactoryPreset& preset);

} // namespace marqen
