/*
 * These tests check the factory preset data against fixed expectations. The host program list must
 * keep its exact order and names. Every table row must store the same twelve parameters in order,
 * and each value must be legal for the processor's parameter range. Other tests cover a few
 * specific stored values, exact-name lookup, tag normalisation, the sorted tag list and the
 * quick-start list. storedValue and preset are name-based helpers shared by the tests.
 */
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

using namespace marqen;

namespace
{
// This is a linear search of the row's values. A missing id is recorded as a test failure and
// yields 0, so the remaining checks still run.
float storedValue(const FactoryPreset& preset, const char* id)
{
    for (const auto& v : preset.values)
        if (juce::String(v.parameterID) == id)
            return v.value;
    ADD_FAILURE() << preset.name << " stores no " << id;
    return 0.0f;
}

const FactoryPreset& preset(const juce::String& name)
{
    // This is only meant for names the list holds. factoryPresetIndex returns -1 for any other
    // name, as LookupIsExactByName shows.
    return factoryPresets()[(size_t)factoryPresetIndex(name)];
}
} // namespace

// The browse list is the host's program list: its order and names are part of saved sessions.
TEST(FactoryPresets, BrowseOrderIsTheHostProgramList)
{
    const char* expected[] = {"Init",
                              "Drum Punch",
                              "Parallel Smash",
                              "Kick Glow",
                              "Snare Crack",
                              "Room Smash",
                              "Drum Bus Warmth",
                              "Toms Thicken",
                              "Overheads Soft",
                              "Hi-Hat Tame",
                              "Full SLAM",
                              "Vocal Warmth",
                              "Vocal Upfront",
                              "Rap Vocal Glue",
                              "Backing Vox Tuck",
                              "Vocal Air Glow",
                              "Bass Hold",
                              "Bass DI Even",
                              "Bass Growl",
                              "Sub Steady",
                              "Bass Parallel Weight",
                              "Acoustic Even",
                              "Electric Sustain",
                              "Rhythm Wall",
                              "Lead Bite",
                              "Piano Smooth",
                              "Synth Pump",
                              "Keys Glue",
                              "Lead Synth Edge",
                              "Bus Glue",
                              "Mix Bus Warm",
                              "Mix Bus Punch",
                              "Mix Bus Parallel",
                              "Mid Glue",
                              "Ducker (Ext SC)",
                              "Master Glow",
                              "Master Gentle",
                              "Master Loud",
                              "Master Side Tame",
                              "Master Vintage"};
    const auto& presets = factoryPresets();
    // There are 40 programs but only 39 table rows. Every table row must store twelve values and
    // Init stores none, so Init is the program the table lacks.
    ASSERT_EQ(presets.size(), std::size(expected));
    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ(presets[i].name, expected[i]) << "program " << i;

    EXPECT_EQ(buildFactoryTable().size(), 39u);
    // Init's own category is not among the seven categories.
    EXPECT_EQ(factoryCategories().joinIntoString("|"), "Drums|Vocal|Bass|Guitar|Keys / Synth|Mix Bus|Master");
    // Programs 1 to 10, from "Drum Punch" to "Full SLAM", all belong to Drums.
    for (size_t i = 1; i <= 10; ++i)
        EXPECT_EQ(presets[i].category, "Drums");
}

TEST(FactoryPresets, InitSetsNothingAndEveryRowStoresTheTwelveInOrder)
{
    const auto& init = factoryPresets().front();
    EXPECT_EQ(init.category, "Init");
    EXPECT_TRUE(init.values.empty());
    EXPECT_EQ(init.description, "Every control at its default.");
    EXPECT_EQ(init.tags.joinIntoString(","), "default,init");

    // Every row must name these twelve ids in exactly this order, not just the same set.
    const juce::StringArray stored{"input",  "ratio",    "punch", "release",  "output", "mix",
                                   "colour", "autogain", "schpf", "scsource", "stmode", "os"};
    for (const auto& row : buildFactoryTable())
    {
        juce::StringArray ids;
        for (const auto& v : row.values)
            ids.add(v.parameterID);
        EXPECT_EQ(ids, stored) << row.name;
    }
}

// A typo in the table would put a value outside its control's range or choices.
TEST(FactoryPresets, EveryValueIsALegalPlainValue)
{
    SolkProcessor processor;
    for (const auto& row : buildFactoryTable())
        for (const auto& v : row.values)
        {
            const auto* parameter = processor.apvts.getParameter(v.parameterID);
            ASSERT_NE(parameter, nullptr) << v.parameterID;
            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE(v.value, range.start) << row.name << " " << v.parameterID;
            EXPECT_LE(v.value, range.end) << row.name << " " << v.parameterID;
            // An interval of 1 or more marks a stepped control, whose value must be whole. For
            // example, scsource 1.0 and stmode 2.0 pass, but 1.5 would fail.
            if (range.interval >= 1.0f)
            {
                EXPECT_EQ(v.value, std::round(v.value)) << row.name << " " << v.parameterID;
            }
        }
}

TEST(FactoryPresets, ReleaseIsStoredAsTheKnobPosition)
{
    const struct
    {
        const char* name;
        float position;
    } cases[] = {{"Full SLAM", 88.08f},
                 {"Master Vintage", 20.38f},
                 {"Vocal Warmth", 55.78f},
                 {"Master Gentle", 25.74f},
                 {"Synth Pump", 83.55f}};
    for (const auto& c : cases)
        EXPECT_NEAR(storedValue(preset(c.name), ids::release), c.position, 0.005f) << c.name;

    const auto& slam = preset("Full SLAM");
    EXPECT_EQ(storedValue(slam, ids::ratio), 4.0f);
    EXPECT_EQ(storedValue(slam, ids::output), -3.0f);
    EXPECT_EQ(storedValue(preset("Ducker (Ext SC)"), ids::scsource), 1.0f);
    EXPECT_EQ(storedValue(preset("Master Side Tame"), ids::stmode), 2.0f);
    EXPECT_EQ(storedValue(preset("Snare Crack"), ids::input), 7.5f);
}

TEST(FactoryPresets, LookupIsExactByName)
{
    EXPECT_EQ(factoryPresetIndex("Init"), 0);
    EXPECT_EQ(factoryPresetIndex("Bus Glue"), 29);
    EXPECT_EQ(factoryPresetIndex("Ducker (Ext SC)"), 34);
    // The lookup is case-sensitive: "bus glue" does not find "Bus Glue", and an empty name finds
    // nothing.
    EXPECT_EQ(factoryPresetIndex("bus glue"), -1);
    EXPECT_EQ(factoryPresetIndex(""), -1);
}

TEST(FactoryPresets, TagsAndQuickStartList)
{
    EXPECT_EQ(preset("Hi-Hat Tame").tags.joinIntoString(","), "hihat,tame");
    EXPECT_EQ(preset("Ducker (Ext SC)").tags.joinIntoString(","), "sidechain,duck,external");

    // The tag text is split on whitespace, lower-cased and stripped of empty pieces. So "  Warm
    // PUNCH " becomes warm and punch.
    const FactoryPreset mixedCase("Drums", "x", {}, "", "  Warm   PUNCH ");
    EXPECT_EQ(mixedCase.tags.joinIntoString(","), "warm,punch");

    const auto& quick = quickStartPresets();
    ASSERT_EQ(quick.size(), 6u);
    const char* names[] = {"Vocal Warmth", "Drum Punch",     "Bus Glue",
                           "Bass Hold",    "Parallel Smash", "Master Glow"};
    for (size_t i = 0; i < quick.size(); ++i)
        EXPECT_EQ(quick[i].name, names[i]);
    // The quick-start title is the preset name in capitals.
    EXPECT_EQ(quick[0].title, "VOCAL WARMTH");
    EXPECT_EQ(quick[0].description, "Smooth, present vocals with gentle H2 warmth.");

    // The combined tag list must include Init's tags and be sorted. It must also have no
    // duplicates, which is checked by comparing its size before and after removing them.
    const auto tags = factoryTags();
    EXPECT_TRUE(tags.contains("default"));
    EXPECT_TRUE(tags.contains("init"));
    auto sorted = tags;
    sorted.sort(true);
    EXPECT_EQ(tags, sorted);
    juce::StringArray unique = tags;
    unique.removeDuplicates(false);
    EXPECT_EQ(unique.size(), tags.size());
}
