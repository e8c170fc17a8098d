#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

namespace marqen
{

namespace
{
using Float = juce::AudioParameterFloat;
using Choice = juce::AudioParameterChoice;
using Bool = juce::AudioParameterBool;
using FloatAttributes = juce::AudioParameterFloatAttributes;

const FloatAttributes percentAttributes = FloatAttributes()
                                              .withLabel("%")
                                              .withStringFromValueFunction(text(percentText))
                                              .withValueFromStringFunction(number());

juce::ParameterID idOf(const char* id)
{
    return juce::ParameterID{id, 1};
}

juce::NormalisableRange<float> linearRange(float start, float end)
{
    return {start, end, 0.0f, 1.0f};
}

std::unique_ptr<Float> floatParameter(const char* id, const char* name, float start, float end,
                                      float defaultValue, const FloatAttributes& attributes)
{
    return std::make_unique<Float>(idOf(id), name, linearRange(start, end), defaultValue, attributes);
}

std::unique_ptr<Choice> choiceParameter(const char* id, const char* name, juce::StringArray choices,
                                        int defaultIndex)
{
    return std::make_unique<Choice>(idOf(id), name, choices, defaultIndex);
}

std::unique_ptr<Bool> switchParameter(const char* id, const char* name, bool defaultValue,
                                      bool automatable = true)
{
    return std::make_unique<Bool>(idOf(id), name, defaultValue,
                                  juce::AudioParameterBoolAttributes().withAutomatable(automatable));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(floatParameter(ids::input, "Input", 0.0f, 10.0f, 5.0f,
                              FloatAttributes()
                                  .withStringFromValueFunction(text(inputText))
                                  .withValueFromStringFunction(number())));
    layout.add(choiceParameter(ids::ratio, "Ratio", {"2:1", "4:1", "8:1", "10:1", "SLAM"}, 1));
    layout.add(floatParameter(ids::punch, "Punch", 0.0f, 100.0f, 50.0f, percentAttributes));
    layout.add(floatParameter(ids::release, "Release", 0.0f, 100.0f, 50.0f,
                              FloatAttributes()
                                  .withLabel("ms")
                                  .withStringFromValueFunction(text(releaseText))
                                  .withValueFromStringFunction(releaseFromText)));
    layout.add(floatParameter(ids::output, "Output", -12.0f, 12.0f, 0.0f,
                              FloatAttributes()
                                  .withLabel("dB")
                                  .withStringFromValueFunction(text(decibelText))
                                  .withValueFromStringFunction(number())));
    layout.add(floatParameter(ids::mix, "Mix", 0.0f, 100.0f, 100.0f, percentAttributes));
    layout.add(choiceParameter(ids::colour, "Colour", {"CLEAN", "H2", "H3"}, 1));
    layout.add(switchParameter(ids::autogain, "Auto Gain", true));
    layout.add(
        choiceParameter(ids::schpf, "SC HPF", {"Off", "30 Hz", "60 Hz", "120 Hz", "200 Hz", "250 Hz"}, 3));
    layout.add(choiceParameter(ids::scsource, "Sidechain Source", {"Internal", "External"}, 0));
    layout.add(choiceParameter(ids::stmode, "Stereo Mode", {"Stereo", "Mid", "Side"}, 0));
    layout.add(choiceParameter(ids::os, "Oversampling", {"1x", "2x", "4x"}, 1));
    layout.add(switchParameter(ids::bypass, "Bypass", false));
    layout.add(switchParameter(ids::delta, "Delta", false, false));
    layout.add(switchParameter(ids::sclisten, "SC Listen", false, false));
    return layout;
}

} // namespace marqen
