/*
 * Holds a fixed table of one-line help texts and looks them up by control key, returning empty for
 * keys that are not in the table.
 */
#include "editor/ControlTooltip.h"

#include <map>

namespace
{
// Joins the label and the description with the middle-dot separator, decoding each part as UTF-8
// so that non-ASCII characters survive.
juce::String tip(const char* label, const char* description)
{
    return juce::String::fromUTF8(label) + juce::String::fromUTF8(" \xc2\xb7 ") +
           juce::String::fromUTF8(description);
}

// Keys match the parameter IDs and the panel's extra keys; each value is already joined by tip().
std::map<juce::String, juce::String> makeTooltips()
{
    return {
        {"input", tip("INPUT", "drives the signal into S\xc3\x98LK; past 7 the H2/H3 colour opens up")},
        {"ratio",
         tip("RATIO", "how hard it compresses: 2:1 gentle \xe2\x80\xa6 10:1 firm, SLAM crushes everything")},
        {"punch", tip("PUNCH", "attack: SOFT catches peaks fast, HARD lets the transient punch through")},
        {"release", tip("RELEASE", "how fast it lets go: SLOW for smooth glue, FAST for energy and pump")},
        {"output", tip("OUTPUT", "output level after compression")},
        {"mix", tip("MIX", "blends dry and compressed signal for parallel compression")},
        {"colour", tip("COLOUR", "CLEAN, H2 (warm, even harmonics) or H3 (edgy, odd harmonics)")},
        {"autogain", tip("AUTO GAIN", "makes up the level lost to compression so louder never fools you")},
        {"schpf", tip("SC HPF", "keeps lows from triggering the compressor; right-click for the frequency")},
        {"delta", tip("DELTA", "listen to only what S\xc3\x98LK removes")},
        {"meterview", tip("GR / OUT", "meter shows gain reduction or output level")},
        {"clip", tip("CLIP", "lights when the output reaches 0 dBFS")},
        {"bypass", tip("IN", "switch S\xc3\x98LK in or out (bypass)")},
        {"scsource",
         tip("Sidechain source",
             "Internal, or External to compress from a key track (route it to S\xc3\x98LK's sidechain "
             "input)")},
        {"sclisten", tip("SC listen", "hear what the detector hears (after SC HPF)")},
        {"stmode", tip("Stereo mode", "compress both channels, the Mid or the Side only")},
        {"os", tip("Oversampling", "higher is cleaner at high drive and costs more CPU")},
    };
}
} // namespace

juce::String controlTooltip(const juce::String& key)
{
    // Built once on the first call and kept for the life of the process; C++ makes this static's
    // initialisation safe if two threads make the first call at once.
    static const auto tooltips = makeTooltips();
    const auto found = tooltips.find(key);
    // An unknown key gives an empty string rather than a placeholder.
    return found != tooltips.end() ? found->second : juce::String();
}
