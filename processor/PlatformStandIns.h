#pragma once

// Smallest stand-ins for the preset values, factory presets and MIDI learn until they land.

#include <juce_audio_processors/juce_audio_processors.h>

namespace marqen
{

inline bool isExcludedParameter(const juce::String& id)
{
    return id == "bypass" || id == "delta" || id == "sclisten";
}

inline float presetValueFor(const juce::RangedAudioParameter& p, const juce::NamedValueSet& set)
{
    const auto& range = p.getNormalisableRange();
    const float fallback =
        range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, p.getDefaultValue())));
    float v = fallback;
    if (const auto* value = set.getVarPointer(p.paramID))
        if (value->isDouble() || value->isInt() || value->isInt64() || value->isBool() || value->isString())
            v = static_cast<float>(static_cast<double>(*value));
    if (!std::isfinite(v))
        v = fallback;
    return juce::jlimit(range.start, range.end, v);
}

inline juce::NamedValueSet captureValues(juce::AudioProcessorValueTreeState& state)
{
    juce::NamedValueSet set;
    for (auto* parameter : state.processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            p != nullptr && !isExcludedParameter(p->paramID))
        {
            const auto& range = p->getNormalisableRange();
            set.set(p->paramID, static_cast<double>(range.snapToLegalValue(
                                    range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, p->getValue())))));
        }
    return set;
}

template <typename Visit>
inline int visitChangedParameters(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& set,
                                  Visit visit)
{
    int count = 0;
    for (auto* parameter : state.processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            p != nullptr && !isExcludedParameter(p->paramID))
        {
            const auto& range = p->getNormalisableRange();
            const float target = range.convertTo0to1(range.snapToLegalValue(presetValueFor(*p, set)));
            if (std::abs(target - p->getValue()) > 1.0e-6f)
            {
                visit(*p, target);
                ++count;
            }
        }
    return count;
}

inline int countChangedParameters(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& set)
{
    return visitChangedParameters(state, set, [](auto&, float) {});
}

inline int applyPresetValues(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& set)
{
    return visitChangedParameters(state, set,
                                  [](juce::RangedAudioParameter& p, float target)
                                  {
                                      p.beginChangeGesture();
                                      p.setValueNotifyingHost(target);
                                      p.endChangeGesture();
                                  });
}

inline int factoryPresetIndex(const juce::String& name)
{
    return name == "Init" ? 0 : -1;
}

} // namespace marqen

class MidiLearn : public juce::ChangeBroadcaster
{
  public:
    explicit MidiLearn(juce::AudioProcessor&) {}
    void handleMidi(const juce::MidiBuffer&) noexcept {}
    int applyPending() { return 0; }
};
