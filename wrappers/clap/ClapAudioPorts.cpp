/*
 * Presents the processor's buses to a CLAP host as audio ports and port configurations. The
 * constructor tests a stereo candidate and then a mono one, and keeps only those whose layout the
 * processor accepts. That layout gives every input and output bus the same width. The first kept
 * entry is the default that applyDefault sets. get reports the buses as they are now, while
 * getConfig describes a kept candidate, and select applies one by its id.
 */
#include "wrappers/clap/ClapAudioPorts.h"

#include "wrappers/clap/ClapParameters.h"

namespace solkclap
{
namespace
{
const char* portType(int channels)
{
    // Any channel count other than 1 or 2 gets a null port type.
    return channels == 1 ? clapabi::portMono : channels == 2 ? clapabi::portStereo : nullptr;
}
} // namespace

AudioPorts::AudioPorts(juce::AudioProcessor& p) : processor(p)
{
    // The order sets the default: stereo comes first when accepted. The ids here are what select
    // matches.
    const Config candidates[] = {{0, "Stereo", juce::AudioChannelSet::stereo()},
                                 {1, "Mono", juce::AudioChannelSet::mono()}};
    for (const auto& candidate : candidates)
        if (supports(candidate))
            configs.push_back(candidate);
}

juce::AudioProcessor::BusesLayout AudioPorts::layoutFor(const juce::AudioChannelSet& main) const
{
    juce::AudioProcessor::BusesLayout layout;
    // Every bus, not only the main one, takes the same set: with two inputs and stereo, both
    // inputs are stereo.
    for (int i = 0; i < processor.getBusCount(true); ++i)
        layout.inputBuses.add(main);
    for (int i = 0; i < processor.getBusCount(false); ++i)
        layout.outputBuses.add(main);
    return layout;
}

bool AudioPorts::supports(const Config& config) const
{
    return processor.checkBusesLayoutSupported(layoutFor(config.main));
}

bool AudioPorts::applyDefault()
{
    // False when no candidate was kept or the processor rejects the layout.
    return !configs.empty() && processor.setBusesLayout(layoutFor(configs.front().main));
}

std::uint32_t AudioPorts::count(bool isInput) const
{
    return static_cast<std::uint32_t>(processor.getBusCount(isInput));
}

bool AudioPorts::get(std::uint32_t index, bool isInput, clapabi::AudioPortInfo& info) const
{
    const auto* bus = processor.getBus(isInput, static_cast<int>(index));
    if (bus == nullptr)
        return false;
    const int channels = bus->getNumberOfChannels();
    info = {};
    info.id = index;
    copyText(bus->getName(), info.name, sizeof(info.name));
    info.flags = index == 0 ? clapabi::audioPortIsMain : 0u;
    info.channelCount = static_cast<std::uint32_t>(channels);
    info.portType = portType(channels);
    const auto* partner = processor.getBus(!isInput, 0);
    // Port 0 pairs in place only when the opposite direction's port 0 has as many channels: stereo
    // in with mono out gives invalidId.
    const bool inPlace = index == 0 && partner != nullptr && partner->getNumberOfChannels() == channels;
    info.inPlacePair = inPlace ? 0 : clapabi::invalidId;
    return true;
}

std::uint32_t AudioPorts::configCount() const
{
    return static_cast<std::uint32_t>(configs.size());
}

bool AudioPorts::getConfig(std::uint32_t index, clapabi::AudioPortsConfig& config) const
{
    if (index >= configs.size())
        return false;
    const auto& c = configs[index];
    const int channels = c.main.size();
    config = {};
    config.id = c.id;
    copyText(c.name, config.name, sizeof(config.name));
    // The port counts come from the current buses, not from the config.
    config.inputPortCount = count(true);
    config.outputPortCount = count(false);
    config.hasMainInput = config.inputPortCount > 0;
    config.mainInputChannelCount = config.hasMainInput ? static_cast<std::uint32_t>(channels) : 0;
    config.mainInputPortType = config.hasMainInput ? portType(channels) : nullptr;
    config.hasMainOutput = config.outputPortCount > 0;
    config.mainOutputChannelCount = config.hasMainOutput ? static_cast<std::uint32_t>(channels) : 0;
    config.mainOutputPortType = config.hasMainOutput ? portType(channels) : nullptr;
    return true;
}

bool AudioPorts::select(clapabi::Id configId)
{
    for (const auto& c : configs)
        if (c.id == configId)
            return processor.setBusesLayout(layoutFor(c.main));
    // An unknown id leaves the layout as it is.
    return false;
}

} // namespace solkclap
