/*
 * Builds six plain-text lines for support requests from the processor's state and the framework's
 * SystemStats. The line helpers each read what they need on their own and share no state, and
 * systemInfoText lists them in a fixed order. wrapperTypeName maps the wrapper enum to a format
 * name for the product line.
 */
#include "services/SystemInfo.h"

#include "services/HostName.h"

namespace orbel
{

namespace
{
juce::String productLine(const juce::AudioProcessor& processor, int build)
{
    return "SOLK 1.0.1 (build " + juce::String(build) + ", " + wrapperTypeName(processor) +
           ", 64-bit, built " + juce::String(__DATE__) + ")";
}

juce::String cpuLine()
{
    // Megabytes to gigabytes shown to one decimal: 16384 MB gives "16.0 GB".
    const auto memoryGb = juce::SystemStats::getMemorySizeInMegabytes() / 1024.0;

    return "CPU: " + juce::SystemStats::getCpuModel().trim() + ", " +
           juce::String(juce::SystemStats::getNumPhysicalCpus()) + " cores / " +
           juce::String(juce::SystemStats::getNumCpus()) + " threads" +
           (juce::SystemStats::hasAVX2() ? ", AVX2" : "") + "; RAM " + juce::String(memoryGb, 1) + " GB";
}

juce::String audioLine(const juce::AudioProcessor& processor)
{
    const auto rate = processor.getSampleRate();
    const auto latency = processor.getLatencySamples();
    // A sample rate of 0 is taken as not playing, so no rate is shown.
    const bool playing = rate > 0.0;

    auto line = "Audio: " + (playing ? juce::String(rate) + " Hz" : juce::String("not playing")) +
                ", buffer " + juce::String(processor.getBlockSize()) + ", latency " + juce::String(latency) +
                " samples";

    if (playing)
        line << " (" << juce::String(latency * 1000.0 / rate, 2) << " ms)";

    if (processor.isNonRealtime())
        line << ", offline render";

    return line;
}

int channelsOfBus(const juce::AudioProcessor& processor, bool isInput, int index)
{
    const auto* bus = processor.getBus(isInput, index);
    // getBus gives null for a bus that does not exist, which is counted here as 0 channels.
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

juce::String layoutLine(const juce::AudioProcessor& processor)
{
    // Input bus 1 is taken as the sidechain, and it counts as on when it has any channel.
    const bool sidechainOn = channelsOfBus(processor, true, 1) > 0;

    return "Layout: " + juce::String(channelsOfBus(processor, true, 0)) + " in / " +
           juce::String(channelsOfBus(processor, false, 0)) + " out, sidechain " +
           (sidechainOn ? "on" : "off");
}
} // namespace

juce::String wrapperTypeName(const juce::AudioProcessor& processor)
{
    switch (processor.wrapperType)
    {
    // The undefined type is reported as CLAP.
    case juce::AudioProcessor::wrapperType_Undefined:
        return "CLAP";
    case juce::AudioProcessor::wrapperType_VST:
        return "VST";
    case juce::AudioProcessor::wrapperType_VST3:
        return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return "AU";
    case juce::AudioProcessor::wrapperType_AudioUnitv3:
        return "AUv3";
    case juce::AudioProcessor::wrapperType_AAX:
        return "AAX";
    case juce::AudioProcessor::wrapperType_Standalone:
        return "Standalone";
    case juce::AudioProcessor::wrapperType_Unity:
        return "Unity";
    case juce::AudioProcessor::wrapperType_LV2:
        return "LV2";
    // Any other wrapper type gives an empty string.
    default:
        return {};
    }
}

juce::StringArray systemInfoText(const juce::AudioProcessor& processor, int build)
{
    return {productLine(processor, build),
            "Host: " + hostName(),
            "OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit",
            cpuLine(),
            audioLine(processor),
            layoutLine(processor)};
}

} // namespace orbel
