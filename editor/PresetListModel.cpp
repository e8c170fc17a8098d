/*
 * Builds the rows of the preset browser and the callbacks it runs. listPresetEntries gathers the
 * factory presets, leaving out hidden ones unless hidden presets are shown, and then every user
 * preset file that reads as valid; each entry has its parameter values captured by ID.
 * toBrowserItems turns the entries into browser items, adding a settings summary and a colour name
 * derived from those values. presetCallbacks connects the browser's actions to the processor's
 * platform and the settings, and reports failures through tell. The items callback rebuilds the
 * whole list each time it is called.
 */
#include "editor/PresetListModel.h"

#include "processor/FactoryPresets.h"
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"
#include "processor/PresetValues.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"

#include <cmath>

namespace marqen
{
namespace
{
// The display texts of the "ratio" and "colour" choices.
const char* const ratioLabels[] = {"2:1", "4:1", "8:1", "10:1", "SLAM"};
// Indexed by rounded choice values; the clamps to 0..4 and to 0..2 below keep the index inside
// these arrays.
const char* const colourNames[] = {"CLEAN", "H2", "H3"};

// Nearest integer, halves to even.
int nearest(float value)
{
    // For example, 0.5 gives 0 and 1.5 gives 2.
    return (int)std::nearbyint(value);
}

int quickStartIndexOf(const juce::String& name)
{
    const auto& quick = quickStartPresets();
    // Searched from the end, so a name listed twice gets its last index; -1 means the preset is
    // not a quick-start preset.
    for (int i = (int)quick.size(); --i >= 0;)
        if (quick[(size_t)i].name == name)
            return i;
    return -1;
}

void addFactoryEntries(juce::AudioProcessorValueTreeState& state, std::vector<PresetEntry>& entries)
{
    const auto hiddenNames = readHiddenPresets();
    const bool showHidden = readShowHiddenPresets();
    const auto& rows = factoryPresets();
    for (int i = 0; i < (int)rows.size(); ++i)
    {
        const auto& row = rows[(size_t)i];
        PresetEntry entry;
        // index is the position in the full factory list, set before hidden rows are skipped, so
        // the indexes can have gaps.
        entry.index = i;
        entry.name = row.name;
        entry.category = row.category;
        entry.description = row.description;
        entry.tags = row.tags;
        entry.hidden = hiddenNames.contains(row.name);
        // When hidden presets are shown, hidden is still recorded, and toBrowserItem carries it on
        // to the item.
        if (entry.hidden && !showHidden)
            continue;
        entry.quickStartIndex = quickStartIndexOf(row.name);
        captureParameterValues(state, entry.values, factoryPresetValues(row));
        entries.push_back(std::move(entry));
    }
}

void addUserEntries(juce::AudioProcessorValueTreeState& state, std::vector<PresetEntry>& entries)
{
    const auto files = listUserPresetFiles();
    for (int i = 0; i < files.size(); ++i)
    {
        const auto data = readPresetFile(files[i]);
        // Files that cannot be read are skipped, but index keeps the position in the file list, so
        // the indexes can have gaps.
        if (!data.valid)
            continue;
        PresetEntry entry;
        // kind is set to 1 only for user entries; factory entries keep the value PresetEntry
        // starts with.
        entry.kind = 1;
        entry.index = i;
        entry.name = files[i].getFileNameWithoutExtension();
        entry.category = data.meta.category;
        entry.tags = data.meta.tags;
        entry.description = data.meta.description;
        captureParameterValues(state, entry.values, data.values);
        entries.push_back(std::move(entry));
    }
}

orbel::PresetBrowserChipLook chipLookFor(const orbel::PresetBrowserItem& item)
{
    const juce::Colour fill{0xff2a2622}, peach{0xfff6b48c};
    // Any other name, H2 included, takes the plain peach accent; CLEAN gets peach at 40%
    // saturation.
    if (item.colour == "CLEAN")
        return {fill, peach.withMultipliedSaturation(0.4f)};
    if (item.colour == "H3")
        return {fill, juce::Colour(0xffe8622c)};
    return {fill, peach};
}
} // namespace

float PresetEntry::valueOf(const char* parameterID, float fallback) const
{
    // A stored value is read as a double and then narrowed; an ID that is not stored gives the
    // fallback.
    if (const auto* value = values.getVarPointer(juce::Identifier(parameterID)))
        return (float)(double)*value;
    return fallback;
}

std::vector<PresetEntry> listPresetEntries(juce::AudioProcessorValueTreeState& state)
{
    std::vector<PresetEntry> entries;
    addFactoryEntries(state, entries);
    addUserEntries(state, entries);
    return entries;
}

juce::String colourName(const PresetEntry& entry)
{
    // The fallback of 1 gives H2. A stored 2.4 rounds to 2 and gives H3, and out-of-range values
    // clamp to the ends.
    return colourNames[juce::jlimit(0, 2, nearest(entry.valueOf("colour", 1.0f)))];
}

juce::String settingsSummary(const PresetEntry& entry)
{
    juce::StringArray pieces;
    pieces.add("IN " + juce::String(entry.valueOf("input", 5.0f), 1));
    pieces.add(ratioLabels[juce::jlimit(0, 4, nearest(entry.valueOf("ratio", 1.0f)))]);
    pieces.add("PUNCH " + juce::String(nearest(entry.valueOf("punch", 50.0f))) + " %");
    const auto mix = entry.valueOf("mix", 100.0f);
    // 99.5 and above rounds to 100, so at full mix the release time is shown instead of the mix.
    if (mix < 99.5f)
    {
        pieces.add("MIX " + juce::String(nearest(mix)) + " %");
    }
    else
    {
        const auto release = juce::jlimit(0.0f, 100.0f, entry.valueOf("release", 50.0f));
        // A release of 0 gives 1200 ms, 100 gives 1200 / 30 = 40 ms, and 50 gives 1200 / sqrt(30),
        // which is about 219 ms.
        const auto ms = 1200.0f * std::pow(1.0f / 30.0f, release / 100.0f);
        pieces.add("REL " + juce::String(nearest(ms)) + " ms");
    }
    // fromUTF8 decodes the middle dot in the separator from its UTF-8 bytes.
    return pieces.joinIntoString(juce::String::fromUTF8(" · "));
}

orbel::PresetBrowserItem toBrowserItem(const PresetEntry& entry)
{
    orbel::PresetBrowserItem item;
    item.kind = entry.kind;
    item.index = entry.index;
    item.name = entry.name;
    item.category = entry.category;
    item.description = entry.description;
    item.tags = entry.tags;
    item.hidden = entry.hidden;
    item.quickStartIndex = entry.quickStartIndex;
    item.summary = settingsSummary(entry);
    item.colour = colourName(entry);
    return item;
}

std::vector<orbel::PresetBrowserItem> toBrowserItems(const std::vector<PresetEntry>& entries)
{
    std::vector<orbel::PresetBrowserItem> items;
    items.reserve(entries.size());
    for (const auto& entry : entries)
        items.push_back(toBrowserItem(entry));
    return items;
}

namespace ui
{
orbel::PresetBrowserCallbacks presetCallbacks(SolkProcessor& processor, Tell tell)
{
    using Item = orbel::PresetBrowserItem;
    // The platform is captured by reference in the callbacks below, as the processor is in items,
    // so the callbacks must not outlive the processor.
    auto& platform = processor.platform;

    orbel::PresetBrowserCallbacks callbacks;
    callbacks.items = [&processor] { return toBrowserItems(listPresetEntries(processor.apvts)); };
    callbacks.categories = factoryCategories();
    // A browser item counts as quick-start only when its name is on the quick-start list.
    callbacks.hasQuickStart = !quickStartPresets().empty();
    callbacks.colourLabel = "COLOUR";
    callbacks.chipLook = chipLookFor;
    callbacks.getFavourites = [] { return readFavourites(); };
    callbacks.setFavourites = [](const juce::StringArray& keys) { writeFavourites(keys); };
    // The star stays as set: the settings object shows the change and writes it with the next write.
    callbacks.setFavourite = [tell](const juce::String& key, bool favourite)
    {
        if (const auto written = setFavourite(key, favourite); !written && tell)
            tell("The favourites could not be saved: " + orbel::settings::whyNotSaved(written) +
                 ". The change is kept while the host runs.");
    };
    callbacks.rename = [&platform, tell](const Item& item, const juce::String& newName)
    {
        PresetFileOutcome why;
        // On success, the name returned is legalPresetName(newName) and not newName itself; on
        // failure, an empty string is returned.
        if (platform.renameUserPreset(item.name, newName, &why))
            return legalPresetName(newName);
        if (tell)
            tell("The preset could not be renamed: " + describe(why) + ".");
        return juce::String();
    };
    callbacks.remove = [&platform, tell](const Item& item) -> orbel::PresetRemoval
    {
        PresetFileOutcome why;
        if (platform.deleteUserPreset(item.name, &why))
            return {true, {}};
        const auto refusal = "The preset could not be moved to the trash: " + describe(why) + ".";
        // The browser asks whether to delete it for good, and tells why in that question.
        if (why.problem == PresetFileProblem::trashRefused)
            return {false, refusal};
        if (tell)
            tell(refusal);
        // Any other failure is reported here and returned with an empty reason.
        return {false, {}};
    };
    callbacks.removeForGood = [&platform, tell](const Item& item)
    {
        PresetFileOutcome why;
        if (platform.deleteUserPresetForGood(item.name, &why))
            return true;
        if (tell)
            tell("The preset could not be deleted: " + describe(why) + ".");
        return false;
    };
    callbacks.showInFolder = [tell](const Item& item)
    {
        // A default File, which is returned when there is no file for the name, opens nothing.
        if (const auto file = userPresetFile(item.name); file != juce::File())
            openFolderOrTell(file.getParentDirectory(), "the presets folder", tell);
    };
    callbacks.currentKey = [&platform]
    {
        const auto info = platform.getPresetInfo();
        // A source of 2 gives an empty key; otherwise the key is built from whether the source is
        // 1 and from the preset's name.
        return info.source == 2 ? juce::String() : presetKey(info.source == 1, info.name);
    };
    callbacks.setHidden = [](const Item& item, bool hidden) { setPresetHidden(item.name, hidden); };
    callbacks.getRecent = [] { return readRecentPresets(); };
    return callbacks;
}
} // namespace ui
} // namespace marqen
