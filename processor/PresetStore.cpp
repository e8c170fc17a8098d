#include "processor/PresetStore.h"

#include "processor/RefusedPresetLog.h"
#include "services/FolderFiles.h"
#include "services/Trash.h"
#include "services/Utf8Bytes.h"

#include <algorithm>

#if JUCE_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#endif

namespace marqen
{
namespace
{
const juce::String favouritesKey{"favourites"};
const juce::String recentKey{"recentPresets"};
// As the framework's "*.solk" finds them on a file system that tells case.
const char* const presetFileSuffix = ".solk";

// Moves source to a destination that must not exist: an existing file is never replaced, even when it
// appeared after the caller looked.
bool moveWithoutReplacing(const juce::File& source, const juce::File& destination)
{
#if JUCE_LINUX
    if (::renameat2(AT_FDCWD, source.getFullPathName().toRawUTF8(), AT_FDCWD,
                    destination.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) // EINVAL: a file system without the flag
        return false;
#endif
    // The same file under another letter case, on a file system that ignores case.
    const bool sameFile = destination == source;
    return (sameFile || !destination.exists()) && source.moveFileTo(destination);
}

void renameKeyInLists(const juce::String& oldName, const juce::String& newName)
{
    for (const auto& list : {favouritesKey, recentKey})
        replaceInSettingsList(list, presetKey(true, oldName), presetKey(true, newName));
}

// Such a file is no preset: the store could never write its name.
void logPresetNamesNotUtf8(const juce::File& folder, const std::vector<std::string>& names)
{
    for (const auto& name : names)
    {
        const auto shown = orbel::stringOfBytes(name);
        if (shown.endsWith(presetFileSuffix))
            logRefusedPresetOnce(
                juce::File::createFileWithoutCheckingPath(folder.getFullPathName() + "/" + shown),
                "its name is not UTF-8");
    }
}

void forgetKeyInLists(const juce::String& name)
{
    for (const auto& list : {favouritesKey, recentKey})
        replaceInSettingsList(list, presetKey(true, name), {});
}
} // namespace

int compareUserPresetFiles(const juce::File& first, const juce::File& second)
{
    return first.getFileName().compareNatural(second.getFileName(), false);
}

juce::Array<juce::File> listUserPresetFiles()
{
    const auto folder = presetsFolder();
    if (!folder.isDirectory())
        return {};
    auto listing = orbel::filesInFolder(folder);
    logPresetNamesNotUtf8(folder, listing.namesNotUtf8);
    auto& files = listing.files;
    files.removeIf([](const juce::File& file) { return !file.getFileName().endsWith(presetFileSuffix); });
    files.removeIf(
        [](const juce::File& file)
        {
            if (!isUserPresetFile(file))
            {
                const auto why = presetNameRefusal(file.getFileNameWithoutExtension());
                logRefusedPresetOnce(file, why.isNotEmpty() ? why : "its name is no preset's");
                return true;
            }
            const auto preset = readPresetFile(file);
            if (!preset.valid)
                logRefusedPresetOnce(file, preset.refusal);
            return !preset.valid;
        });
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return compareUserPresetFiles(a, b) < 0; });
    return files;
}

int writeUserPreset(const PresetData& preset, bool overwrite, juce::String& finalName)
{
    const auto name = legalPresetName(preset.name);
    const auto file = userPresetFile(name);
    if (name.isEmpty() || file == juce::File())
        return presetNameIllegal;
    if (!presetsFolder().createDirectory())
        return presetNotWritten;
    if (file.exists() && !overwrite)
        return presetNameTaken;

    auto named = preset;
    named.name = name;
    if (!writePresetFile(file, named))
        return presetNotWritten;
    finalName = name;
    return presetSaved;
}

juce::String renameUserPresetFile(const juce::String& oldName, const juce::String& newName)
{
    const auto legalName = legalPresetName(newName);
    const auto source = userPresetFile(oldName);
    const auto destination = userPresetFile(legalName);
    if (legalName.isEmpty() || destination == juce::File() || !source.existsAsFile())
        return {};
    // File equality follows the platform: on Linux "bass" is another file than "Bass".
    if (destination.exists() && destination != source)
        return {};

    auto preset = readPresetFile(source);
    if (!preset.valid)
        return {};
    preset.name = legalName;
    if (!writePresetFile(source, preset))
        return {};
    if (source.getFullPathName() != destination.getFullPathName() &&
        !moveWithoutReplacing(source, destination))
        return {};

    if (legalName != oldName)
        renameKeyInLists(oldName, legalName);
    return legalName;
}

bool deleteUserPresetFile(const juce::String& name)
{
    const auto file = userPresetFile(name);
    if (!file.existsAsFile())
        return false;
    if (!orbel::moveFileToTrash(file) && !file.deleteFile())
        return false;
    forgetKeyInLists(name);
    return true;
}

UserPresetRead readUserPreset(const juce::String& name)
{
    const auto file = userPresetFile(name);
    if (file == juce::File())
        return {{}, PresetFileProblem::nameIllegal};
    auto preset = readPresetFile(file);
    if (preset.valid)
        return {std::move(preset), PresetFileProblem::none};
    return {std::move(preset),
            file.exists() ? PresetFileProblem::fileUnreadable : PresetFileProblem::fileGone};
}

PresetFileProblem editUserPresetMeta(const juce::String& name, const PresetMeta& meta)
{
    auto read = readUserPreset(name);
    if (read.problem != PresetFileProblem::none)
        return read.problem;
    auto& preset = read.preset;
    preset.meta = meta;
    preset.meta.tags = parseTags(meta.tags.joinIntoString(","));
    return writePresetFile(userPresetFile(name), preset) ? PresetFileProblem::none
                                                         : PresetFileProblem::folderNotWritable;
}

bool updateUserPresetMeta(const juce::String& name, const PresetMeta& meta)
{
    return editUserPresetMeta(name, meta) == PresetFileProblem::none;
}

} // namespace marqen
