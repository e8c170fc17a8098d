/*
 * Converts between the parameter tree and preset value sets, which map parameter IDs to plain
 * values. forEachStoredParameter visits every ranged parameter not in the excluded list, in the
 * processor's order. The capture functions write current plain values into a set. presetValueFor
 * reads one value back, falling back to the default and clamping it, and targetFor snaps it and
 * turns it into a normalised target. applyPresetValues and countChangedParameters compare that
 * target with the parameter's present normalised value and act only on those that differ by more
 * than the tolerance.
 */
#include "processor/PresetValues.h"

#include <cmath>

namespace marqen
{
namespace
{
// Normalised differences at or below this count as unchanged. Tiny conversion differences then
// neither raise a host gesture nor count as a change.
constexpr float unchangedTolerance = 1e-6f;

template <typename Visit>
void forEachStoredParameter(juce::AudioProcessorValueTreeState& state, Visit&& visit)
{
    for (auto* p : state.processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (isStoredInPresets(*parameter))
                visit(*parameter);
}

float defaultPlainValue(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // Example, with no skew: on a range 0 to 10 with step 1, a default of 0.55 maps to 5.5, which
    // snaps to 6.
    return range.snapToLegalValue(
        range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter.getDefaultValue())));
}

float currentPlainValue(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter.getValue())));
}

bool holdsUsableKind(const juce::var& value)
{
    // Arrays, objects, binary data and void fall back to the default. Strings are accepted and go
    // through var's conversion to double.
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool() || value.isString();
}

float targetFor(const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1(range.snapToLegalValue(presetValueFor(parameter, values)));
}

bool wouldChange(const juce::RangedAudioParameter& parameter, float target)
{
    return std::abs(target - parameter.getValue()) > unchangedTolerance;
}
} // namespace

bool isExcludedParameter(const juce::String& parameterID)
{
    static const juce::StringArray excluded{"bypass", "delta", "sclisten"};
    return excluded.contains(parameterID);
}

bool isStoredInPresets(const juce::RangedAudioParameter& parameter)
{
    return !isExcludedParameter(parameter.getParameterID());
}

float presetValueFor(const juce::RangedAudioParameter& parameter, const juce::NamedValueSet& values)
{
    const auto* stored = values.getVarPointer(parameter.getParameterID());
    // A text reads as a number; text without one reads as 0.
    float value = stored != nullptr && holdsUsableKind(*stored) ? (float)static_cast<double>(*stored)
                                                                : defaultPlainValue(parameter);
    // Clamping uses the range ends without snapping, since snapping happens later in targetFor.
    // Example: on a range of -24 to 24, a stored 30 reads as 24, and a stored NaN reads as the
    // default.
    if (!std::isfinite(value))
        value = defaultPlainValue(parameter);
    const auto& range = parameter.getNormalisableRange();
    return juce::jlimit(range.start, range.end, value);
}

void captureParameterState(juce::AudioProcessorValueTreeState& state, juce::NamedValueSet& values)
{
    // Only the stored parameters' entries are set or overwritten; any other keys in values stay.
    // Each value is the snapped plain value, held as a double.
    forEachStoredParameter(state, [&](juce::RangedAudioParameter& parameter)
                           { values.set(parameter.getParameterID(), (double)currentPlainValue(parameter)); });
}

juce::NamedValueSet captureValues(juce::AudioProcessorValueTreeState& state)
{
    juce::NamedValueSet values;
    captureParameterState(state, values);
    return values;
}

void captureParameterValues(juce::AudioProcessorValueTreeState& state, juce::NamedValueSet& out,
                            const juce::NamedValueSet& input)
{
    // Built apart, so that out may be input itself and keeps nothing it held before.
    juce::NamedValueSet complete;
    // Input keys that match no stored parameter are left out, and stored parameters missing from
    // input take their defaults.
    forEachStoredParameter(
        state, [&](juce::RangedAudioParameter& parameter)
        { complete.set(parameter.getParameterID(), (double)presetValueFor(parameter, input)); });
    out = std::move(complete);
}

int applyPresetValues(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& values)
{
    int changed = 0;
    forEachStoredParameter(state,
                           [&](juce::RangedAudioParameter& parameter)
                           {
                               // Parameters already at their target are skipped, so applying the
                               // same set twice changes nothing the second time and returns 0.
                               const float target = targetFor(parameter, values);
                               if (!wouldChange(parameter, target))
                                   return;
                               parameter.beginChangeGesture();
                               parameter.setValueNotifyingHost(target);
                               parameter.endChangeGesture();
                               ++changed;
                           });
    return changed;
}

int countChangedParameters(juce::AudioProcessorValueTreeState& state, const juce::NamedValueSet& values)
{
    int changed = 0;
    forEachStoredParameter(state,
                           [&](juce::RangedAudioParameter& parameter)
                           {
                               // Uses the same comparison as applyPresetValues but sets nothing,
                               // so the two counts agree while the parameters stay unchanged.
                               if (wouldChange(parameter, targetFor(parameter, values)))
                                   ++changed;
                           });
    return changed;
}

juce::NamedValueSet factoryPresetValues(const FactoryPreset& preset)
{
    juce::NamedValueSet values;
    // When an ID appears twice, the later entry wins. Values are stored as given and are clamped
    // only when presetValueFor reads them.
    for (const auto& v : preset.values)
        values.set(v.parameterID, (double)v.value);
    return values;
}

} // namespace marqen
