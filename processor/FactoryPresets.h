#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace marqen
{

// One stored parameter value of a factory preset: the plain value (choice index for choices, 0 or 1 for
// switches).
struct FactoryValue
{
    const char* parameterID;
    float value;
};

struct FactoryPreset
{
    // tagText is split at blanks into lower-case tags.
    FactoryPreset(juce::String category, juce::String name, std::vector<FactoryValue> values,
                  juce::String description, const juce::String& tagText);

    juce::String category;
    juce::String name;
    std::vector<FactoryValue> values;
    juce::String description;
    juce::StringArray tags;
};

struct FactoryTableRow : FactoryPreset
{
    bool quickStart = false;
};

struct QuickStartPreset
{
    juce::String title;
    juce::String description;
    juce::String name;
};

FactoryTableRow makeFactoryRow(juce::String category, juce::String name, bool quickStart,
                               std::vector<FactoryValue> values, juce::String description,
                               const juce::String& tagText);

// The 39 shipped presets in table order ("Init" is not a row).
const std::vector<FactoryTableRow>& buildFactoryTable();

const juce::StringArray& factoryCategories();

// The browse list: "Init", then the rows grouped by category. Its indices are the host program numbers.
const std::vector<FactoryPreset>& factoryPresets();

// Index in factoryPresets of the preset with exactly this name, or -1.
int factoryPresetIndex(const juce::String& name);

const std::vector<QuickStartPreset>& quickStartPresets();

// Every tag of the browse list once, sorted ignoring case.
juce::StringArray factoryTags();

} // namespace marqen
