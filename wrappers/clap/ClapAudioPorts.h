#pragma once

#include "wrappers/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace solkclap
{

// The processor's buses as CLAP audio ports: the main input and output and the sidechain input, with one
// port configuration per main width (stereo, mono) that the processor's bus rules accept. CLAP ports are
// always there, so the sidechain bus is enabled, as wide as the main bus.
class AudioPorts
{
  public:
    explicit AudioPorts(juce::AudioProcessor& processor);

    // Applies the stereo configuration; false when the processor accepts none.
    bool applyDefault();

    std::uint32_t count(bool isInput) const;
    bool get(std::uint32_t index, bool isInput, clapabi::AudioPortInfo& info) const;

    std::uint32_t configCount() const;
    bool getConfig(std::uint32_t index, clapabi::AudioPortsConfig& config) const;
    bool select(clapabi::Id configId);

  private:
    struct Config
    {
        clapabi::Id id;
        const char* name;
        juce::AudioChannelSet main;
    };

    juce::AudioProcessor::BusesLayout layoutFor(const juce::AudioChannelSet& main) const;
    bool supports(const Config& config) const;

    juce::AudioProcessor& processor;
    std::vector<Config> configs;
};

} // namespace solkclap
