#pragma once

#include "wrappers/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace solkclap
{

// The processor's parameters as a CLAP host sees them: stable ids derived from the parameter IDs, plain
// values in each parameter's own range (choices and switches as stepped integers) and the processor's own
// texts.
class ParameterMap
{
  public:
    explicit ParameterMap(juce::AudioProcessor& processor);

    std::uint32_t count() const { return static_cast<std::uint32_t>(byIndex.size()); }
    bool info(std::uint32_t index, clapabi::ParamInfo& out) const;

    juce::AudioProcessorParameter* find(clapabi::Id id) const;
    clapabi::Id idAt(int index) const;

    double plainValue(juce::AudioProcessorParameter& parameter, float normalised) const;
    float normalisedValue(juce::AudioProcessorParameter& parameter, double plain) const;

    bool valueToText(clapabi::Id id, double plain, char* text, std::uint32_t capacity) const;
    bool textToValue(clapabi::Id id, const char* text, double& plain) const;

    // FNV-1a of the parameter ID: the same ID keeps the same CLAP id in every version.
    static clapabi::Id stableId(const juce::String& parameterID);

  private:
    struct Entry
    {
        clapabi::Id id;
        juce::AudioProcessorParameter* parameter;
    };

    juce::AudioProcessor& processor;
    std::vector<Entry> byIndex;
    std::vector<Entry> byId; // sorted by id, searched on the audio thread without allocating
};

// Copies text into a C buffer of the given capacity, cut at a whole UTF-8 character and terminated.
void copyText(const juce::String& text, char* buffer, std::size_t capacity);

} // namespace solkclap
