/*
 * Keeps the favourites, recent presets and hidden factory presets as text values in the shared
 * settings file, each list stored as its entries joined by line feeds. listIn and storeListIn
 * convert between that stored value and a StringArray. changeList wraps both in one
 * orbel::settings::update call, so reading, changing and writing a list happen as one step;
 * setListEntry, pushRecentPreset and replaceInSettingsList are built on it. readSettingsList,
 * writeSettingsList and the show-hidden flag touch the settings object directly, outside any such
 * update.
 */
#include "processor/PresetStoreLists.h"

#include "processor/FactoryPresets.h"
#include "services/Settings.h"

namespace marqen
{
namespace
{
const juce::String favouritesKey{"favourites"};
const juce::String recentKey{"recentPresets"};
const juce::String hiddenKey{"hiddenPresets"};
const juce::String showHiddenKey{"showHiddenPresets"};
constexpr int maxRecentPresets = 10;

// Blank and whitespace-only lines are dropped, so an empty stored value gives an empty list. Kept
// entries are not trimmed, so "  X" and "X" stay two different entries.
juce::StringArray listIn(juce::PropertiesFile& settings, const juce::String& key)
{
    juce::StringArray entries;
    for (const auto& line : juce::StringArray::fromLines(settings.getValue(key)))
        if (line.trim().isNotEmpty())
            entries.add(line);
    return entries;
}

// An entry holding a line break would come back as two entries: it is not stored.
void storeListIn(juce::PropertiesFile& settings, const juce::String& key, const juce::StringArray& list)
{
    juce::StringArray storable;
    for (const auto& entry : list)
        if (!entry.containsAnyOf("\r\n"))
            storable.add(entry);
    settings.setValue(key, storable.joinIntoString("\n"));
}

// The change function receives the list as the settings file holds it when the update runs, not as
// the caller last read it. The returned DiskWrite reports a failed write.
orbel::DiskWrite changeList(const juce::String& key, const std::function<void(juce::StringArray&)>& change)
{
    return orbel::settings::update(
        [key, change](juce::PropertiesFile& settings)
        {
            auto list = listIn(settings, key);
            change(list);
            storeListIn(settings, key, list);
        });
}

// Adds or removes one entry in the same locked read-change-write, so entries that other writers changed stay.
orbel::DiskWrite setListEntry(const juce::String& key, const juce::String& entry, bool present)
{
    return changeList(key,
                      [entry, present](juce::StringArray& entries)
                      {
                          // removeString takes out every entry equal to this one, with case
                          // counting. An entry that is already listed is not added again, so the
                          // list never gains a duplicate through this path.
                          if (!present)
                              entries.removeString(entry);
                          else if (!entries.contains(entry))
                              entries.add(entry);
                      });
}
} // namespace

juce::String presetKey(bool isUser, const juce::String& name)
{
    // Example: presetKey(true, "Warm Bus") gives "U:Warm Bus". The prefix keeps a user preset and
    // a factory preset of the same name apart within one list.
    return (isUser ? "U:" : "F:") + name;
}

juce::StringArray readSettingsList(const juce::String& key)
{
    return listIn(*orbel::settings::get(), key);
}

void writeSettingsList(const juce::String& key, const juce::StringArray& list)
{
    storeListIn(*orbel::settings::get(), key, list);
}

void replaceInSettingsList(const juce::String& key, const juce::String& oldKey, const juce::String& newKey)
{
    // When oldKey is absent, nothing is stored. When newKey is already listed, the old entry is
    // dropped instead of duplicated: renaming "U:A" to "U:B" in ["U:A","U:B"] leaves ["U:B"].
    orbel::settings::update(
        [key, oldKey, newKey](juce::PropertiesFile& settings)
        {
            auto list = listIn(settings, key);
            const int index = list.indexOf(oldKey);
            if (index < 0)
                return;
            if (newKey.isNotEmpty() && !list.contains(newKey))
                list.set(index, newKey);
            else
                list.remove(index);
            storeListIn(settings, key, list);
        });
}

juce::StringArray readFavourites()
{
    return readSettingsList(favouritesKey);
}

void writeFavourites(const juce::StringArray& keys)
{
    // Drops empty keys and repeats, keeping the first of each, so ["U:A","","U:A","F:B"] is stored
    // as "U:A\nF:B". The whole list is set at once, outside a settings update.
    juce::StringArray unique;
    for (const auto& key : keys)
        if (key.isNotEmpty())
            unique.addIfNotAlreadyThere(key);
    writeSettingsList(favouritesKey, unique);
}

orbel::DiskWrite setFavourite(const juce::String& key, bool favourite)
{
    // An empty key is neither added nor removed. The default DiskWrite is returned, and the
    // settings file is not touched.
    if (key.isEmpty())
        return {};
    return setListEntry(favouritesKey, key, favourite);
}

juce::StringArray readRecentPresets()
{
    return readSettingsList(recentKey);
}

void pushRecentPreset(bool isUser, const juce::String& name)
{
    const auto key = presetKey(isUser, name);
    changeList(recentKey,
               [key](juce::StringArray& recent)
               {
                   // The key moves to the front: pushing "F:A" onto ["U:B","F:A"] gives
                   // ["F:A","U:B"]. Past maxRecentPresets, the oldest entries are cut from the
                   // end.
                   recent.removeString(key);
                   recent.insert(0, key);
                   while (recent.size() > maxRecentPresets)
                       recent.remove(recent.size() - 1);
               });
}

juce::StringArray readHiddenPresets()
{
    return readSettingsList(hiddenKey);
}

void setPresetHidden(const juce::String& factoryName, bool hidden)
{
    if (factoryPresetIndex(factoryName) <= 0) // unknown, or "Init"
        return;
    setListEntry(hiddenKey, factoryName, hidden);
}

bool readShowHiddenPresets()
{
    // When the key has never been stored, the flag reads as false.
    return orbel::settings::get()->getBoolValue(showHiddenKey, false);
}

void setShowHiddenPresets(bool show)
{
    orbel::settings::get()->setValue(showHiddenKey, show);
}

} // namespace marqen
