/*
 * Loads, steps, saves, renames and deletes presets on Platform, connecting the preset store and
 * file functions to the processor's state and preset identity. Loads build a Target and pass it to
 * load, which may queue the change until the audio has faded. Saves, renames, resaves and deletes
 * first call drainDeferred, so any queued load has already set the values they capture or the
 * identity they change. After each success the identity shown in the editor is set through
 * setPresetInfo, and failures are logged with a reason worded by describe.
 */
#include "processor/Platform.h"
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"
#include "processor/PresetStoreLists.h"
#include "processor/PresetStoreNames.h"
#include "services/Log.h"

namespace marqen
{
namespace
{
const juce::String kInit{"Init"};

juce::String quoted(const juce::String& name)
{
    return "\"" + name + "\"";
}

juce::String inBrackets(const juce::String& why)
{
    return " (" + why + ")";
}
} // namespace

bool Platform::loadFactoryPreset(int index, bool remember)
{
    const auto& presets = factoryPresets();
    // Casting through unsigned turns any negative index into a value past size, so one comparison
    // rejects indices below zero as well as those beyond the end.
    if (static_cast<size_t>(static_cast<unsigned>(index)) >= presets.size())
        return false;
    const auto& preset = presets[static_cast<size_t>(index)];
    load({factoryPresetValues(preset), preset.name, 0});
    // Index 0 is the preset loadInitPreset loads, and it is never added to the recent list.
    if (remember && index > 0)
        pushRecentPreset(false, preset.name);
    return true;
}

bool Platform::loadFactoryPresetByName(const juce::String& name)
{
    return loadFactoryPreset(factoryPresetIndex(name), true);
}

bool Platform::loadInitPreset()
{
    return loadFactoryPreset(0, false);
}

bool Platform::loadPresetFromFile(const juce::File& file)
{
    const auto data = readPresetFile(file);
    if (!data.valid)
    {
        orbel::appendLogLine("Preset file refused: " + file.getFullPathName() + " (" + data.refusal + ")");
        return false;
    }
    // A file inside the user presets is named after its file name, whatever name it stores, so the
    // identity matches the names used by stepList, renames and deletes. Files from elsewhere keep
    // their stored name unless it is blank.
    const bool isUser = isUserPresetFile(file);
    const auto storedName = data.name.trim();
    const auto name = isUser || storedName.isEmpty() ? file.getFileNameWithoutExtension() : storedName;
    load({data.values, name, isUser ? 1 : 2});
    if (isUser)
        pushRecentPreset(true, name);
    return true;
}

bool Platform::loadUserPreset(const juce::String& name)
{
    return name.isNotEmpty() && loadPresetFromFile(userPresetFile(name));
}

void Platform::step(int direction)
{
    // The step list is built when the operation runs, after anything queued before it.
    runOrDefer(
        [this, direction]
        {
            // The target is looked up when the queued operation runs. If no target is found, for
            // example because the list is empty or a user file no longer reads, the step does
            // nothing.
            const auto target = stepTarget(direction);
            if (!target)
                return;
            applyPreset(*target);
            // The factory Init preset is left out of the recent list; a user preset named "Init"
            // is still added.
            if (target->source == 1 || target->name != kInit)
                pushRecentPreset(target->source == 1, target->name);
        },
        true);
}

std::vector<Platform::StepEntry> Platform::stepList() const
{
    // Factory presets come first in built-in order, with hidden ones left out unless hidden
    // presets are shown. The valid user presets follow in the order listUserPresetFiles gives.
    const auto hidden = readHiddenPresets();
    const bool showHidden = readShowHiddenPresets();
    std::vector<StepEntry> entries;
    for (const auto& preset : factoryPresets())
        if (showHidden || !hidden.contains(preset.name))
            entries.push_back({false, preset.name});
    for (const auto& file : listUserPresetFiles())
        entries.push_back({true, file.getFileNameWithoutExtension()});
    return entries;
}

std::optional<Platform::Target> Platform::stepTarget(int direction) const
{
    const auto entries = stepList();
    if (entries.empty() || direction == 0)
        return std::nullopt;
    const auto info = getPresetInfo();
    const int count = static_cast<int>(entries.size());
    // The last matching entry becomes current. When nothing matches, current starts just outside
    // the list, so a step forward lands on the first entry and a step back on the last. For
    // example, with count 5 and direction -1, (5 + (0 - 1) % 5) % 5 = 4.
    int current = direction > 0 ? -1 : 0;
    for (int i = 0; i < count; ++i)
        if (entries[static_cast<size_t>(i)].isUser == (info.source == 1) &&
            entries[static_cast<size_t>(i)].name == info.name)
            current = i;
    // The double modulo wraps in both directions and for steps larger than the list: current 1,
    // direction -3 and count 5 give (5 + (-2 % 5)) % 5 = 3.
    const auto& entry = entries[static_cast<size_t>((count + (current + direction) % count) % count)];

    if (!entry.isUser)
        return Target{
            factoryPresetValues(factoryPresets()[static_cast<size_t>(factoryPresetIndex(entry.name))]),
            entry.name, 0};
    // A user file that stopped reading after the list was built gives no target.
    const auto data = readPresetFile(userPresetFile(entry.name));
    if (!data.valid)
        return std::nullopt;
    return Target{data.values, entry.name, 1};
}

PresetData Platform::makeSaveRecord() const
{
    const auto info = getPresetInfo();
    PresetData record;
    // A save from the factory Init preset suggests "My preset" rather than "Init".
    record.name = info.source == 0 && info.name == kInit ? juce::String("My preset") : info.name;
    // Metadata comes from the stored user file, or, for a factory preset past index 0, from its
    // built-in entry. The values always come from the current state.
    if (info.source == 1)
    {
        if (const auto stored = readPresetFile(userPresetFile(info.name)); stored.valid)
            record.meta = stored.meta;
    }
    else if (const int index = factoryPresetIndex(info.name); info.source == 0 && index > 0)
    {
        const auto& preset = factoryPresets()[static_cast<size_t>(index)];
        record.meta = {preset.category, preset.tags, preset.description};
    }
    record.values = captureValues(state);
    return record;
}

bool Platform::saveToFile(const juce::File& file,
                          const std::function<bool(const juce::File&)>& confirmOverwrite,
                          orbel::DiskWrite* whyNotWritten)
{
    // Queued loads run first, so the captured values are the ones the user asked for last.
    drainDeferred();
    const auto target = presetFileTarget(file);
    // An empty File means presetFileTarget found no legal file for this path.
    if (target == juce::File())
    {
        orbel::appendLogLine("Preset file not written: " + file.getFullPathName() +
                             " (no legal preset name)");
        return false;
    }
    // When the chosen file differs from the one asked for and already exists, confirmOverwrite
    // decides. Without a callback, nothing is written.
    if (target != file && target.exists() && !(confirmOverwrite && confirmOverwrite(target)))
        return false;
    auto record = makeSaveRecord();
    // The stored name follows the file name actually written.
    record.name = target.getFileNameWithoutExtension();
    if (const auto written = writePresetFile(target, record); !written)
    {
        orbel::appendLogLine("Preset file not written: " + target.getFullPathName() +
                             inBrackets(orbel::describe(written, "its folder")));
        if (whyNotWritten != nullptr)
            *whyNotWritten = written;
        return false;
    }
    // A save into the user presets makes it the current user preset. A file saved elsewhere leaves
    // the identity as it is and only sends a change message.
    if (isUserPresetFile(target))
        setPresetInfo({record.name, 1, getCurrentSlot()}, true);
    else
        changes.sendChangeMessage();
    return true;
}

int Platform::saveUserPreset(const juce::String& name, const PresetMeta& meta, bool overwrite,
                             orbel::DiskWrite* whyNotWritten)
{
    drainDeferred();
    PresetData data;
    data.name = name;
    data.meta = meta;
    data.values = captureValues(state);
    juce::String finalName;
    orbel::DiskWrite why;
    const int result = writeUserPreset(data, overwrite, finalName, &why);
    // A taken name goes unlogged and leaves the identity alone. whyNotWritten is copied on every
    // path, holding whatever writeUserPreset put in why.
    if (result == presetSaved)
        setPresetInfo({finalName, 1, getCurrentSlot()}, true);
    else if (result != presetNameTaken)
        orbel::appendLogLine("Preset not saved: " + quoted(name) +
                             inBrackets(result == presetNameIllegal
                                            ? juce::String("no legal file name")
                                            : orbel::describe(why, "the presets folder")));
    if (whyNotWritten != nullptr)
        *whyNotWritten = why;
    return result;
}

int Platform::resaveCurrentUserPreset()
{
    drainDeferred();
    const auto info = getPresetInfo();
    // Only a user preset can be resaved; any other source reports presetNameIllegal without
    // writing.
    if (info.source != 1)
        return presetNameIllegal;
    const auto file = userPresetFile(info.name);
    // The file is read back so its stored metadata survives; only the name and values are
    // replaced.
    auto data = readPresetFile(file);
    if (!data.valid)
    {
        orbel::appendLogLine("Preset not saved: " + quoted(info.name) + " (its file: " + data.refusal + ")");
        return presetNameIllegal;
    }
    // Written to the preset's own file: legalising the name could point at another preset and overwrite it.
    data.name = info.name;
    data.values = captureValues(state);
    if (const auto written = writePresetFile(file, data); !written)
    {
        orbel::appendLogLine("Preset not saved: " + quoted(info.name) +
                             inBrackets(orbel::describe(written, "the presets folder")));
        return presetNotWritten;
    }
    setPresetInfo(info, true);
    return presetSaved;
}

bool Platform::updatePresetMeta(const juce::String& name, const PresetMeta& meta)
{
    return editPresetMeta(name, meta) == PresetFileProblem::none;
}

PresetFileProblem Platform::editPresetMeta(const juce::String& name, const PresetMeta& meta,
                                           orbel::DiskWrite* whyNotWritten)
{
    orbel::DiskWrite why;
    // The change message is sent whether or not the edit succeeded.
    const auto problem = editUserPresetMeta(name, meta, &why);
    if (problem != PresetFileProblem::none)
        orbel::appendLogLine("Preset details not saved: " + quoted(name) +
                             inBrackets(describe({problem, why})));
    if (whyNotWritten != nullptr)
        *whyNotWritten = why;
    changes.sendChangeMessage();
    return problem;
}

bool Platform::renameUserPreset(const juce::String& oldName, const juce::String& newName,
                                PresetFileOutcome* outcome)
{
    drainDeferred();
    PresetFileOutcome why;
    // The returned name is the legalised one that was actually used, or empty on failure.
    const auto finalName = renameUserPresetFile(oldName, newName, &why);
    if (outcome != nullptr)
        *outcome = why;
    if (finalName.isEmpty())
    {
        orbel::appendLogLine("Preset not renamed: " + quoted(oldName) + " to " + quoted(newName) +
                             inBrackets(describe(why)));
        return false;
    }
    {
        // Stored A/B slots that name the old user preset are renamed under lock, so the slots
        // follow the file.
        const juce::ScopedLock sl(lock);
        for (auto& slot : slots)
            if (slot.valid && slot.presetSource == 1 && slot.presetName == oldName)
                slot.presetName = finalName;
    }
    auto info = getPresetInfo();
    if (info.source == 1 && info.name == oldName)
        info.name = finalName;
    setPresetInfo(info, true);
    return true;
}

bool Platform::deleteUserPreset(const juce::String& name, PresetFileOutcome* outcome)
{
    return deletePreset(name, outcome, false);
}

bool Platform::deleteUserPresetForGood(const juce::String& name, PresetFileOutcome* outcome)
{
    return deletePreset(name, outcome, true);
}

bool Platform::deletePreset(const juce::String& name, PresetFileOutcome* outcome, bool forGood)
{
    drainDeferred();
    PresetFileOutcome why;
    // forGood removes the file directly; otherwise it is moved to the trash. Both paths remove the
    // preset's key from the favourites and recent lists once the file is gone.
    const bool deleted = forGood ? deleteUserPresetFileForGood(name, &why) : deleteUserPresetFile(name, &why);
    if (outcome != nullptr)
        *outcome = why;
    if (!deleted)
    {
        orbel::appendLogLine(
            juce::String(forGood ? "Preset not deleted for good: " : "Preset not deleted: ") + quoted(name) +
            inBrackets(describe(why)));
        return false;
    }
    if (forGood)
        orbel::appendLogLine("Preset deleted for good, without the trash: " + quoted(name));
    auto info = getPresetInfo();
    // The values stay: the preset lives on as an unsaved file preset.
    if (info.source == 1 && info.name == name)
        info.source = 2;
    // The identity is set again even when it names another preset.
    setPresetInfo(info, true);
    return true;
}

} // namespace marqen
