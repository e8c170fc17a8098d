/*
 * Builds the fifteen parameters in host order: linear continuous floats, choices and switches,
 * each ID with version hint 1. Every parameter gets a text reader that turns typed text into a
 * value with plainValueForText and falls back on the current value when that finds none. The
 * reader is handed to the constructor, so it reaches its parameter through a shared slot that each
 * helper fills right after making the parameter. Floats also get a display function, adapted from
 * a one-argument formatter by text().
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "processor/ParameterTextToValue.h"

namespace marqen
{

namespace
{
using Float = juce::AudioParameterFloat;
using Choice = juce::AudioParameterChoice;
using Bool = juce::AudioParameterBool;
using FloatAttributes = juce::AudioParameterFloatAttributes;
using ChoiceAttributes = juce::AudioParameterChoiceAttributes;
using BoolAttributes = juce::AudioParameterBoolAttributes;

// Shared by Punch and Mix: a % label and a whole-number display, so 49.6 shows "50 %".
const FloatAttributes percentAttributes =
    FloatAttributes().withLabel("%").withStringFromValueFunction(text(percentText));

juce::ParameterID idOf(const char* id)
{
    return juce::ParameterID{id, 1};
}

juce::NormalisableRange<float> linearRange(float start, float end)
{
    // Continuous (interval 0) and linear (skew 1) between start and end.
    return {start, end, 0.0f, 1.0f};
}

// Each parameter reads text by the one rule. The framework's wrappers cannot refuse a text, so a text that
// is not one of the parameter's values leaves the parameter where it is. The reading function needs the
// parameter it belongs to, which exists only after the function has been handed over.
template <typename Parameter> using Owner = std::shared_ptr<const Parameter*>;

// Returns a plain value inside the float's range, which the framework then normalises.
std::function<float(const juce::String&)> floatFromText(Owner<Float> owner)
{
    return [owner](const juce::String& typed)
    {
        const auto& parameter = **owner;
        return plainValueForText(parameter, typed).value_or(parameter.get());
    };
}

std::function<int(const juce::String&)> indexFromText(Owner<Choice> owner)
{
    return [owner](const juce::String& typed)
    {
        const auto& parameter = **owner;
        const auto index = plainValueForText(parameter, typed);
        // The plain reading is rounded to the nearest index, so a reading of 2.0 gives index 2.
        return index ? juce::roundToInt(*index) : parameter.getIndex();
    };
}

std::function<bool(const juce::String&)> switchFromText(Owner<Bool> owner)
{
    return [owner](const juce::String& typed)
    {
        const auto& parameter = **owner;
        const auto state = plainValueForText(parameter, typed);
        // A plain value of 0.5 or more reads as on.
        return state ? *state >= 0.5f : parameter.get();
    };
}

std::unique_ptr<Float> floatParameter(const char* id, const char* name, float start, float end,
                                      float defaultValue, const FloatAttributes& attributes)
{
    // The slot starts null and is filled before the parameter leaves this function.
    auto owner = std::make_shared<const Float*>(nullptr);
    // The given attributes are copied before the reader is added, so the shared percentAttributes
    // never hold a reader bound to one parameter.
    auto parameter = std::make_unique<Float>(
        idOf(id), name, linearRange(start, end), defaultValue,
        FloatAttributes(attributes).withValueFromStringFunction(floatFromText(owner)));
    *owner = parameter.get();
    return parameter;
}

std::unique_ptr<Choice> choiceParameter(const char* id, const char* name, juce::StringArray choices,
                                        int defaultIndex)
{
    auto owner = std::make_shared<const Choice*>(nullptr);
    auto parameter =
        std::make_unique<Choice>(idOf(id), name, choices, defaultIndex,
                                 ChoiceAttributes().withValueFromStringFunction(indexFromText(owner)));
    *owner = parameter.get();
    return parameter;
}

std::unique_ptr<Bool> switchParameter(const char* id, const char* name, bool defaultValue,
                                      bool automatable = true)
{
    auto owner = std::make_shared<const Bool*>(nullptr);
    auto parameter = std::make_unique<Bool>(
        idOf(id), name, defaultValue,
        BoolAttributes().withAutomatable(automatable).withValueFromStringFunction(switchFromText(owner)));
    *owner = parameter.get();
    return parameter;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // 0 to 10 with default 5, shown with one decimal as "5.0".
    layout.add(floatParameter(ids::input, "Input", 0.0f, 10.0f, 5.0f,
                              FloatAttributes().withStringFromValueFunction(text(inputText))));
    // Default index 1, "4:1".
    layout.add(choiceParameter(ids::ratio, "Ratio", {"2:1", "4:1", "8:1", "10:1", "SLAM"}, 1));
    layout.add(floatParameter(ids::punch, "Punch", 0.0f, 100.0f, 50.0f, percentAttributes));
    layout.add(
        floatParameter(ids::release, "Release", 0.0f, 100.0f, 50.0f,
                       FloatAttributes().withLabel("ms").withStringFromValueFunction(text(releaseText))));
    // Shown with a sign, so 1.5 shows "+1.5 dB" and 0 shows "0.0 dB".
    layout.add(
        floatParameter(ids::output, "Output", -12.0f, 12.0f, 0.0f,
                       FloatAttributes().withLabel("dB").withStringFromValueFunction(text(decibelText))));
    layout.add(floatParameter(ids::mix, "Mix", 0.0f, 100.0f, 100.0f, percentAttributes));
    layout.add(choiceParameter(ids::colour, "Colour", {"CLEAN", "H2", "H3"}, 1));
    layout.add(switchParameter(ids::autogain, "Auto Gain", true));
    // Default index 3, "120 Hz", the same as the snapshot's default scHpfHz.
    layout.add(
        choiceParameter(ids::schpf, "SC HPF", {"Off", "30 Hz", "60 Hz", "120 Hz", "200 Hz", "250 Hz"}, 3));
    layout.add(choiceParameter(ids::scsource, "Sidechain Source", {"Internal", "External"}, 0));
    layout.add(choiceParameter(ids::stmode, "Stereo Mode", {"Stereo", "Mid", "Side"}, 0));
    // Default index 1, "2x", the same as the snapshot's default factor 2.
    layout.add(choiceParameter(ids::os, "Oversampling", {"1x", "2x", "4x"}, 1));
    layout.add(switchParameter(ids::bypass, "Bypass", false));
    // Delta and SC Listen are the two switches made not automatable.
    layout.add(switchParameter(ids::delta, "Delta", false, false));
    layout.add(switchParameter(ids::sclisten, "SC Listen", false, false));
    return layout;
}

} // namespace marqen
