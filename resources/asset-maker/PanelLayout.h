#pragma once

#include <juce_graphics/juce_graphics.h>

// Where everything sits on the panel, in pixels of the 3x picture (3600 x 1078); the 1x and 2x pictures
// are the same drawing scaled by 1/3 and 2/3.
namespace art
{
constexpr float panelWidth3x = 3600.0f;
constexpr int panelPixelWidth[] = {0, 1200, 2400, 3600};
constexpr int panelPixelHeight[] = {0, 359, 718, 1078};

struct KnobPlace
{
    const char* name;
    juce::Rectangle<int> region;
    int frames;
    float rotationEnd;
    float stillValue;
};

struct CropPlace
{
    const char* name;
    juce::Rectangle<int> region;
    bool stillOn;
};

const std::vector<KnobPlace>& knobPlaces();
const std::vector<CropPlace>& cropPlaces();
const KnobPlace& knobPlace(const juce::String& name);

const juce::Rectangle<int> needleRegion{2946, 135, 567, 312};
constexpr int needleFrames = 64;
constexpr float needleDegreesFirst = -42.0f;
constexpr float needleDegreesLast = 42.0f;
// Gain reduction in dB and where the needle points for it.
const std::vector<std::pair<int, float>>& needleScale();

const juce::Rectangle<int> schpfCaption{205, 684, 115, 42};
const juce::Rectangle<int> schpfCaptionPatch{195, 676, 135, 58};

// The pointer angle from straight up, in degrees, of a knob frame: the travel is centred on the top.
float knobAngle(const KnobPlace& knob, int frame);
float needleAngle(int frame);

juce::String layoutJson();
} // namespace art
