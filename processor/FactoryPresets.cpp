/*
 * Builds the factory preset lists from one constant table, pairing each row's twelve numbers with
 * the stored parameter IDs and converting only the release column from milliseconds with
 * releaseMsToPosition. buildFactoryTable turns the rows into FactoryTableRow objects once.
 * factoryPresets, quickStartPresets and factoryTags all read from that table. The browse list puts
 * "Init" first, then the rows grouped in factoryCategories order, so a row whose category is
 * missing from that list never reaches it. Name lookup and tag gathering walk the browse list
 * again on every call.
 */
#include "processor/FactoryPresets.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

namespace marqen
{
namespace
{
// The twelve stored parameters of every row, in the order of TableLine::settings.
constexpr const char* storedIds[] = {ids::input,  ids::ratio,    ids::punch,  ids::release,
                                     ids::output, ids::mix,      ids::colour, ids::autogain,
                                     ids::schpf,  ids::scsource, ids::stmode, ids::os};
// Index of ids::release in storedIds. The table writes release in milliseconds, while every other
// column is already the plain stored value.
constexpr int releaseColumn = 3;

// One literal table row. settings is read by index in storedIds order, so it must hold at least as
// many numbers as storedIds has IDs, and both must change together.
struct TableLine
{
    const char* category;
    const char* name;
    bool quickStart;
    float settings[12]; // release in milliseconds
    const char* description;
    const char* tags;
};

// clang-format off
const TableLine tableLines[] = {
    {"Vocal", "Vocal Warmth", true, {6, 1, 45, 180, 0, 100, 1, 1, 3, 0, 0, 1},
     "Smooth, present vocals with gentle H2 warmth.",
     "vocal smooth warm"},
    {"Drums", "Drum Punch", true, {7, 2, 80, 120, -1, 100, 1, 0, 2, 0, 0, 1},
     "Snappy kick and snare: slow attack lets the hit through.",
     "drums punch snap"},
    {"Mix Bus", "Bus Glue", true, {4, 0, 60, 300, 0, 100, 0, 1, 3, 0, 0, 1},
     "Gentle mix-bus cohesion, barely moving the needle.",
     "bus glue subtle"},
    {"Bass", "Bass Hold", true, {6, 1, 40, 220, 0, 100, 1, 1, 0, 0, 0, 1},
     "Even, solid low end that stays put.",
     "bass even solid"},
    {"Drums", "Parallel Smash", true, {9, 4, 30, 80, 0, 35, 2, 0, 2, 0, 0, 1},
     "Crushed and blended in for size without losing the transient.",
     "drums parallel crush"},
    {"Master", "Master Glow", true, {3, 0, 70, 400, 0, 100, 0, 1, 3, 0, 0, 1},
     "Subtle warmth on the master, no pumping.",
     "master subtle warm"},
    {"Drums", "Kick Glow", false, {6, 1, 70, 120, 0, 100, 1, 0, 0, 0, 0, 1},
     "Round kick with a soft H2 bloom.",
     "kick warm"},
    {"Drums", "Snare Crack", false, {7.5, 2, 85, 80, -1, 100, 2, 0, 3, 0, 0, 1},
     "Bright snare crack, fast release.",
     "snare snap bright"},
    {"Drums", "Room Smash", false, {9, 4, 40, 90, 0, 45, 2, 0, 4, 0, 0, 1},
     "Crushed room mics with H3 grit; blend with MIX for a big, breathing kit.",
     "room crush parallel"},
    {"Drums", "Drum Bus Warmth", false, {5, 0, 55, 300, 0, 80, 1, 1, 3, 0, 0, 1},
     "Thickens the whole kit with a slow release.",
     "drumbus glue warm"},
    {"Drums", "Toms Thicken", false, {6.5, 1, 60, 150, 0, 100, 1, 0, 2, 0, 0, 1},
     "Fuller toms with a controlled tail.",
     "toms thick"},
    {"Drums", "Overheads Soft", false, {4, 0, 50, 400, 0, 100, 0, 1, 5, 0, 0, 1},
     "Gentle overhead levelling, cymbals stay open.",
     "overheads subtle"},
    {"Drums", "Hi-Hat Tame", false, {5.5, 1, 20, 100, 0, 100, 0, 0, 5, 0, 0, 1},
     "Tames hat peaks without dulling them.",
     "hihat tame"},
    {"Vocal", "Vocal Upfront", false, {7, 2, 40, 140, 0, 100, 1, 1, 3, 0, 0, 1},
     "Pushes a lead vocal to the front of the mix.",
     "vocal lead upfront"},
    {"Vocal", "Rap Vocal Glue", false, {7.5, 2, 35, 100, 0, 100, 2, 1, 3, 0, 0, 1},
     "Tight, consistent rap vocal.",
     "vocal rap tight"},
    {"Vocal", "Backing Vox Tuck", false, {6, 1, 30, 250, -1, 100, 0, 1, 4, 0, 0, 1},
     "Levels backing vocals and tucks them behind the lead.",
     "vocal backing level"},
    {"Vocal", "Vocal Air Glow", false, {4.5, 0, 55, 250, 0, 100, 1, 1, 3, 0, 0, 1},
     "Light touch, H2 sheen on top.",
     "vocal subtle sheen"},
    {"Bass", "Bass DI Even", false, {6.5, 1, 45, 180, 0, 100, 0, 1, 0, 0, 0, 1},
     "Evens out a DI bass, fingers and picks alike.",
     "bass di even"},
    {"Bass", "Bass Growl", false, {8, 2, 50, 120, -1, 100, 2, 0, 1, 0, 0, 1},
     "H3 growl for rock and metal bass.",
     "bass grit rock"},
    {"Bass", "Sub Steady", false, {6, 1, 35, 250, 0, 100, 0, 1, 0, 0, 0, 1},
     "Holds synth subs and long kick tails steady.",
     "sub kick steady"},
    {"Bass", "Bass Parallel Weight", false, {8.5, 3, 40, 150, 0, 50, 1, 0, 1, 0, 0, 1},
     "Parallel weight under a clean bass.",
     "bass parallel weight"},
    {"Guitar", "Acoustic Even", false, {5, 1, 50, 200, 0, 100, 0, 1, 3, 0, 0, 1},
     "Even strumming, natural body.",
     "acoustic even"},
    {"Guitar", "Electric Sustain", false, {7.5, 2, 30, 350, 0, 100, 1, 1, 3, 0, 0, 1},
     "Longer sustain for clean electric parts.",
     "electric sustain"},
    {"Guitar", "Rhythm Wall", false, {6, 1, 60, 120, 0, 100, 2, 0, 4, 0, 0, 1},
     "Tightens heavy rhythm guitars.",
     "rhythm heavy tight"},
    {"Guitar", "Lead Bite", false, {6.5, 1, 55, 160, 0, 100, 2, 1, 3, 0, 0, 1},
     "A bit of H3 bite for solos.",
     "lead bite"},
    {"Keys / Synth", "Piano Smooth", false, {4.5, 0, 50, 300, 0, 100, 0, 1, 2, 0, 0, 1},
     "Smooths dynamic piano without squashing it.",
     "piano smooth"},
    {"Keys / Synth", "Synth Pump", false, {8, 3, 30, 70, 0, 100, 1, 0, 0, 0, 0, 1},
     "Rhythmic pumping on pads and chords.",
     "synth pump rhythmic"},
    {"Keys / Synth", "Keys Glue", false, {5, 0, 55, 250, 0, 100, 1, 1, 3, 0, 0, 1},
     "Glues layered keys together.",
     "keys glue"},
    {"Keys / Synth", "Lead Synth Edge", false, {7, 1, 60, 130, 0, 100, 2, 1, 3, 0, 0, 1},
     "Adds edge and density to a lead synth.",
     "synth lead edge"},
    {"Mix Bus", "Mix Bus Warm", false, {4.5, 0, 65, 400, 0, 100, 1, 1, 3, 0, 0, 1},
     "Warm, slow mix-bus glue.",
     "bus warm glue"},
    {"Mix Bus", "Mix Bus Punch", false, {5, 1, 80, 200, 0, 100, 0, 1, 3, 0, 0, 1},
     "Brings out the drums on a busy mix.",
     "bus punch"},
    {"Mix Bus", "Mix Bus Parallel", false, {8, 2, 50, 150, 0, 25, 1, 0, 3, 0, 0, 1},
     "New York style parallel density on the full mix.",
     "bus parallel dense"},
    {"Mix Bus", "Mid Glue", false, {4.5, 0, 60, 300, 0, 100, 0, 1, 3, 0, 1, 1},
     "Compresses the centre only, sides stay wide.",
     "bus mid ms"},
    {"Master", "Master Gentle", false, {3, 0, 75, 500, 0, 100, 0, 1, 3, 0, 0, 1},
     "1 to 2 dB of gentle control.",
     "master gentle"},
    {"Master", "Master Loud", false, {6, 1, 55, 250, 0, 100, 1, 1, 3, 0, 0, 1},
     "Denser and louder; watch the meter.",
     "master loud dense"},
    {"Master", "Master Side Tame", false, {4, 0, 45, 250, 0, 100, 0, 1, 4, 0, 2, 1},
     "Tames harsh side content only.",
     "master side ms"},
    {"Master", "Master Vintage", false, {4.5, 0, 70, 600, 0, 100, 1, 1, 3, 0, 0, 1},
     "H2 colour with a slow release, a gentle vintage tilt.",
     "master vintage warm"},
    {"Drums", "Full SLAM", false, {10, 4, 20, 60, -3, 100, 2, 0, 2, 0, 0, 1},
     "Everything at once. Start with MIX at 30 %.",
     "slam creative crush"},
    {"Mix Bus", "Ducker (Ext SC)", false, {7, 3, 10, 120, 0, 100, 0, 0, 0, 1, 0, 1},
     "Use with the external key: kick ducks this track.",
     "sidechain duck external"},
};
// clang-format on

std::vector<FactoryValue> storedValues(const TableLine& line)
{
    std::vector<FactoryValue> values;
    values.reserve(std::size(storedIds));
    for (size_t i = 0; i < std::size(storedIds); ++i)
    {
        const float setting = line.settings[i];
        // For "Vocal Warmth", column 3 holds 180 ms, which goes through releaseMsToPosition. Its
        // other eleven numbers, such as input 6 and ratio 1, are stored exactly as written.
        values.push_back({storedIds[i], i == releaseColumn ? releaseMsToPosition(setting) : setting});
    }
    return values;
}
} // namespace

// Tags are lower-cased before they are split at single spaces. The empty quote string means quote
// marks get no special treatment. For example, "vocal smooth warm" becomes {"vocal", "smooth",
// "warm"}.
FactoryPreset::FactoryPreset(juce::String category_, juce::String name_, std::vector<FactoryValue> values_,
                             juce::String description_, const juce::String& tagText)
    : category(std::move(category_)), name(std::move(name_)), values(std::move(values_)),
      description(std::move(description_)),
      tags(juce::StringArray::fromTokens(tagText.toLowerCase(), " ", ""))
{
    // Doubled, leading or trailing blanks leave empty tokens. Dropping them keeps an empty tag out
    // of factoryTags.
    tags.removeEmptyStrings();
}

FactoryTableRow makeFactoryRow(juce::String category, juce::String name, bool quickStart,
                               std::vector<FactoryValue> values, juce::String description,
                               const juce::String& tagText)
{
    // FactoryTableRow is an aggregate with a FactoryPreset base. The inner braces therefore call
    // the base constructor, and quickStart keeps its default false until it is assigned below.
    FactoryTableRow row{
        {std::move(category), std::move(name), std::move(values), std::move(description), tagText}};
    row.quickStart = quickStart;
    return row;
}

const std::vector<FactoryTableRow>& buildFactoryTable()
{
    // The function-local static is built on the first call and kept afterwards. C++ runs its
    // initialiser once even if the first calls come from several threads at the same time.
    static const std::vector<FactoryTableRow> table = []
    {
        std::vector<FactoryTableRow> rows;
        rows.reserve(std::size(tableLines));
        for (const auto& line : tableLines)
            rows.push_back(makeFactoryRow(line.category, line.name, line.quickStart, storedValues(line),
                                          line.description, line.tags));
        return rows;
    }();
    return table;
}

const juce::StringArray& factoryCategories()
{
    // This order, not the table's, sets the browse order: Drums comes first even though the table
    // starts with a Vocal row.
    static const juce::StringArray categories{"Drums",        "Vocal",   "Bass",  "Guitar",
                                              "Keys / Synth", "Mix Bus", "Master"};
    return categories;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> presets = []
    {
        std::vector<FactoryPreset> list;
        // Init carries no values and always sits at index 0, so the first table row in browse
        // order is index 1.
        list.emplace_back("Init", "Init", std::vector<FactoryValue>{}, "Every control at its default.",
                          "default init");
        // Categories form the outer loop, so rows keep table order within each category. Drums
        // gives Drum Punch (1), Parallel Smash (2), Kick Glow (3) and so on through Full SLAM
        // (10), and Vocal then starts with Vocal Warmth. Each push_back copies only the
        // FactoryPreset part of the row, so quickStart is left behind.
        for (const auto& category : factoryCategories())
            for (const auto& row : buildFactoryTable())
                if (row.category == category)
                    list.push_back(row);
        return list;
    }();
    return presets;
}

// Linear search with juce::String's case-sensitive equality, where the first match wins. "Drum
// Punch" gives 1, but "drum punch" gives -1.
int factoryPresetIndex(const juce::String& name)
{
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int)i;
    return -1;
}

const std::vector<QuickStartPreset>& quickStartPresets()
{
    static const std::vector<QuickStartPreset> presets = []
    {
        std::vector<QuickStartPreset> list;
        // This list follows table order, not category order: Vocal Warmth, Drum Punch, Bus Glue,
        // Bass Hold, Parallel Smash, Master Glow. Only the title is upper-cased. name keeps its
        // exact spelling, because factoryPresetIndex compares names exactly.
        for (const auto& row : buildFactoryTable())
            if (row.quickStart)
                list.push_back({row.name.toUpperCase(), row.description, row.name});
        return list;
    }();
    return presets;
}

juce::StringArray factoryTags()
{
    juce::StringArray tags;
    // Nothing is cached, so every call rebuilds the list. A tag shared by several presets, such as
    // "warm", is kept once. Because every tag was lower-cased in the constructor, the
    // case-sensitive duplicate check is enough.
    for (const auto& preset : factoryPresets())
        for (const auto& tag : preset.tags)
            tags.addIfNotAlreadyThere(tag);
    tags.sort(true);
    return tags;
}

} // namespace marqen
