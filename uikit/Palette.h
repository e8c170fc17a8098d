#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's colour set: fixed base colours, and one warm variant of each ramp colour (blendWarm of its
// source). The warm values are written out so that every reader sees them from the first instruction of
// static initialisation; the tests check each against blendWarm.
namespace orbel::palette
{
// Keeps the colour's lightness and alpha and pulls it 173/256 of the way toward the hue of warmKey.
juce::Colour blendWarm(juce::Colour source);

inline const juce::Colour warmKey{0xff7c2900};

inline const juce::Colour baseMenu{0xff0e1424};
inline const juce::Colour baseWindow{0xff172036};
inline const juce::Colour baseWidget{0xff222d48};
inline const juce::Colour baseOutline{0xff323e5c};
inline const juce::Colour baseSlate{0xff4a5672};
inline const juce::Colour baseMuted{0xff68728a};
inline const juce::Colour baseGrey{0xff8c95a8};
inline const juce::Colour baseSilver{0xffb3b9c6};
inline const juce::Colour baseMist{0xffd5d8df};
inline const juce::Colour baseHaze{0xffebecef};
inline const juce::Colour baseText{0xfff4f1ea};

inline const juce::Colour amber{0xffe4a43c};
inline const juce::Colour cream{0xfff6e6da};
inline const juce::Colour paper{0xfff3ead3};
inline const juce::Colour sand{0xfff5deae};
inline const juce::Colour tooltipInk{0xff1d1a10};
inline const juce::Colour coral{0xffe8806e};
inline const juce::Colour productOrange{0xffe8622c};
inline const juce::Colour peach{0xfff6b48c};
inline const juce::Colour shell{0xfff4eee2};

inline const juce::Colour warmMenu{0xff26110b};
inline const juce::Colour warmWindow{0xff3b1b11};
inline const juce::Colour warmWidget{0xff522617};
inline const juce::Colour warmOutline{0xff70331d};
inline const juce::Colour warmSlate{0xff974524};
inline const juce::Colour warmMuted{0xffc55b2c};
inline const juce::Colour warmGrey{0xffd9815a};
inline const juce::Colour warmSilver{0xffe6ac92};
inline const juce::Colour warmMist{0xfff1d0c2};
inline const juce::Colour warmHaze{0xfff8e8e1};
inline const juce::Colour warmText{0xfffbece2};

// Quick-start tile fills: warm variants of the tile colours d00c1120 and e0263049.
inline const juce::Colour quickStartTile{0xd0210e09};
inline const juce::Colour quickStartTileHot{0xe0562716};
} // namespace orbel::palette
