#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orbel
{

// The plug-in format of the processor's wrapper: "VST3", "CLAP" (the undefined type the CLAP wrapper
// leaves), "VST", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2"; empty for anything else.
juce::String wrapperTypeName(const juce::AudioProcessor& processor);

// Six lines for support requests: the product and build, "Host: ", "OS: ", "CPU: ", "Audio: " and "Layout: ".
juce::StringArray systemInfoText(const juce::AudioProcessor& processor, int build);

} // namespace orbel
