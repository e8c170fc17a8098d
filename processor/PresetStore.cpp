/*
 * Keeps user presets as files in the presets folder: lists the valid ones, writes, renames,
 * deletes to the trash or for good, and edits metadata. Every operation resolves a name through
 * userPresetFile, treating an empty File as an illegal name. Failures come back as a
 * PresetFileOutcome or DiskWrite for describe to word. Renames and deletes keep the favourites and
 * recent settings lists in step through replaceInSettingsList, using presetKey. Files that cannot
 * be presets are logged once each and left out of listings.
 */
#include "processor/PresetStore.h"

#include "processor/RefusedPresetLog.h"
#include "services/FileWrites.h"
#include "services/FolderFiles.h"
#include "services/Trash.h"
#include "services/UnnamedFolders.h"
#include "services/Utf8Bytes.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace marqen
{
namespace
{
const juce::String favouritesKey{"favourites"};
const juce::String recentKey{"recentPresets"};
// As the framework's "*.solk" finds them on a file system that tells case.
const char* const presetFileSuffix = ".solk";

// Puts the preset, named after destination, at destination, which must not exist, and then removes source:
// all or nothing. Until source goes, destination is only a new file beside it; a failure removes it again, so
// that source keeps its bytes and nothing of the new name is left. An existing file is never replaced, even
// when it appeared after the caller looked.
PresetFileOutcome moveWithoutReplacing(const juce::File& source, const juce::File& destination,
                                       const PresetData& renamed)
{
    // The new file keeps the source's permission bits; if stat fails, 0644 is used.
    struct stat info;
    const mode_t mode =
        ::stat(source.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0644;
    const auto text = presetFileText(renamed);
    // writeNewFile reports an existing destination as alreadyThere, which becomes nameTaken. A
    // file that appeared after the caller's check is therefore left untouched.
    if (const auto made = orbel::writeNewFile(destination, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode);
        !made)
        return made.problem == orbel::DiskWrite::Problem::alreadyThere
                   ? PresetFileOutcome{PresetFileProblem::nameTaken, {}}
                   : PresetFileOutcome{PresetFileProblem::notWritten, made};
    // The new file exists before the source is removed. If that removal fails, the new file is
    // removed again and its folder synced, so the preset stays only under its old name.
    if (const int error = orbel::removeFile(source))
    {
        const auto why = orbel::DiskWrite::failure(error, source);
        orbel::removeFile(destination);
        orbel::syncFolderAfter(destination.getParentDirectory(),
                               "the removal of \"" + destination.getFullPathName() + "\"");
        return {PresetFileProblem::notWritten, why};
    }
    orbel::syncFolderAfter(source.getParentDirectory(),
                           "the removal of \"" + source.getFullPathName() + "\"");
    return {};
}

// Why a user preset's file is not there: the disk's doing when its folder cannot be named or a file stands
// in the place of a folder on its path; otherwise the file was renamed or removed.
PresetFileOutcome whyMissing(const juce::File& file)
{
    // A folder that cannot be named, or ENOTDIR from stat because a file stands where a folder
    // should be, counts as a disk failure. Any other absence counts as fileGone.
    if (!orbel::canBeNamed(file))
        return {PresetFileProblem::notWritten, orbel::whyUnnamed(file)};
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ENOTDIR)
        return {PresetFileProblem::notWritten, orbel::DiskWrite::failure(ENOTDIR, file)};
    return {PresetFileProblem::fileGone, {}};
}

// False, with why for a caller who asked.
bool failed(PresetFileOutcome* outcome, const PresetFileOutcome& why)
{
    if (outcome != nullptr)
        *outcome = why;
    return false;
}

juce::String notRenamed(PresetFileOutcome* outcome, const PresetFileOutcome& why)
{
    failed(outcome, why);
    return {};
}

int notWritten(orbel::DiskWrite* whyNotWritten, const orbel::DiskWrite& why)
{
    if (whyNotWritten != nullptr)
        *whyNotWritten = why;
    return presetNotWritten;
}

void renameKeyInLists(const juce::String& oldName, const juce::String& newName)
{
    // Both lists are rewritten, so a favourite and a recent entry follow the rename together.
    for (const auto& list : {favouritesKey, recentKey})
        replaceInSettingsList(list, presetKey(true, oldName), presetKey(true, newName));
}

// Such a file is no preset: the store could never write its name.
void logPresetNamesNotUtf8(const juce::File& folder, const std::vector<std::string>& names)
{
    for (const auto& name : names)
    {
        const auto shown = orbel::stringOfBytes(name);
        // Only names ending in the preset suffix are logged; the folder's other files are ignored,
        // just as in listings.
        if (shown.endsWith(presetFileSuffix))
            logRefusedPresetOnce(
                juce::File::createFileWithoutCheckingPath(folder.getFullPathName() + "/" + shown),
                "its name is not UTF-8");
    }
}

void forgetKeyInLists(const juce::String& name)
{
    // Both lists get an empty key in place of the preset's key.
    for (const auto& list : {favouritesKey, recentKey})
        replaceInSettingsList(list, presetKey(true, name), {});
}

// Removes the file of an existing user preset with remove, which says why it could not, and forgets the
// preset's key in the lists once it is gone.
bool deletePresetFileWith(const juce::String& name, PresetFileOutcome* outcome,
                          const std::function<PresetFileOutcome(const juce::File&)>& remove)
{
    const auto file = userPresetFile(name);
    // An illegal name fails before the disk is touched. A missing file is explained by whyMissing.
    // The key leaves the lists only after remove succeeds.
    if (file == juce::File())
        return failed(outcome, {PresetFileProblem::nameIllegal, {}});
    if (!file.existsAsFile())
        return failed(outcome, whyMissing(file));
    if (const auto removed = remove(file); removed.problem != PresetFileProblem::none)
        return failed(outcome, removed);
    forgetKeyInLists(name);
    return true;
}
} // namespace

int compareUserPresetFiles(const juce::File& first, const juce::File& second)
{
    // Natural order without case, so "Pad 2" comes before "Pad 10".
    return first.getFileName().compareNatural(second.getFileName(), false);
}

juce::Array<juce::File> listUserPresetFiles()
{
    const auto folder = presetsFolder();
    // A presets folder that cannot be named, or that does not exist, gives an empty list rather
    // than an error.
    if (!orbel::canBeNamed(folder) || !folder.isDirectory())
        return {};
    auto listing = orbel::filesInFolder(folder);
    logPresetNamesNotUtf8(folder, listing.namesNotUtf8);
    auto& files = listing.files;
    // The suffix check is case-sensitive. The second pass drops names no preset could have and
    // files that fail to read, logging each once.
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
            // Every file with a legal name is parsed in full here, so a file that would be refused
            // on load never reaches the list.
            const auto preset = readPresetFile(file);
            if (!preset.valid)
                logRefusedPresetOnce(file, preset.refusal);
            return !preset.valid;
        });
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return compareUserPresetFiles(a, b) < 0; });
    return files;
}

int writeUserPreset(const PresetData& preset, bool overwrite, juce::String& finalName,
                    orbel::DiskWrite* whyNotWritten)
{
    // The file and the stored name both use the legalised name. finalName is set only on success.
    const auto name = legalPresetName(preset.name);
    const auto file = userPresetFile(name);
    if (name.isEmpty() || file == juce::File())
        return presetNameIllegal;
    // The presets folder is created first. An existing file blocks the save only when overwrite is
    // false.
    if (const auto made = orbel::makeFolder(presetsFolder()); !made)
        return notWritten(whyNotWritten, made);
    if (file.exists() && !overwrite)
        return presetNameTaken;

    auto named = preset;
    named.name = name;
    if (const auto written = writePresetFile(file, named); !written)
        return notWritten(whyNotWritten, written);
    finalName = name;
    return presetSaved;
}

juce::String renameUserPresetFile(const juce::String& oldName, const juce::String& newName,
                                  PresetFileOutcome* outcome)
{
    const auto legalName = legalPresetName(newName);
    const auto source = userPresetFile(oldName);
    const auto destination = userPresetFile(legalName);
    // The new name is legalised and checked before the source is looked at, so an illegal name is
    // reported even when the source is also missing.
    if (legalName.isEmpty() || destination == juce::File())
        return notRenamed(outcome, {PresetFileProblem::nameIllegal, {}});
    if (!source.existsAsFile())
        return notRenamed(outcome, whyMissing(source));
    // File equality follows the platform: on Linux "bass" is another file than "Bass".
    if (destination.exists() && destination != source)
        return notRenamed(outcome, {PresetFileProblem::nameTaken, {}});

    // The preset is read and rewritten rather than renamed on disk, so the stored name changes
    // along with the file name.
    auto preset = readPresetFile(source);
    if (!preset.valid)
        return notRenamed(outcome, {PresetFileProblem::fileUnreadable, {}});
    preset.name = legalName;
    // The same file: only the name inside changes, in one rename over it.
    if (source.getFullPathName() == destination.getFullPathName())
    {
        if (const auto written = writePresetFile(source, preset); !written)
            return notRenamed(outcome, {PresetFileProblem::notWritten, written});
    }
    else if (const auto moved = moveWithoutReplacing(source, destination, preset);
             moved.problem != PresetFileProblem::none)
        return notRenamed(outcome, moved);

    // The lists change only when the name itself changed, for example not when "Bass" is renamed
    // to "Bass".
    if (legalName != oldName)
        renameKeyInLists(oldName, legalName);
    return legalName;
}

bool deleteUserPresetFile(const juce::String& name, PresetFileOutcome* outcome)
{
    return deletePresetFileWith(name, outcome,
                                [](const juce::File& file) -> PresetFileOutcome
                                {
                                    // A move the trash itself refused becomes trashRefused, so
                                    // describe names the trash folder. Any other failure counts as
                                    // notWritten.
                                    const auto trashed = orbel::moveFileToTrash(file);
                                    if (trashed)
                                        return {};
                                    return {trashed.refusal == orbel::TrashMove::Refusal::byTrash
                                                ? PresetFileProblem::trashRefused
                                                : PresetFileProblem::notWritten,
                                            trashed.why};
                                });
}

bool deleteUserPresetFileForGood(const juce::String& name, PresetFileOutcome* outcome)
{
    return deletePresetFileWith(
        name, outcome,
        [](const juce::File& file) -> PresetFileOutcome
        {
            // A failed removal returns its errno as a DiskWrite. On success the folder is synced
            // so the removal is recorded.
            if (const int error = orbel::removeFile(file))
                return {PresetFileProblem::notWritten, orbel::DiskWrite::failure(error, file)};
            orbel::syncFolderAfter(file.getParentDirectory(),
                                   "the removal of \"" + file.getFullPathName() + "\"");
            return {};
        });
}

UserPresetRead readUserPreset(const juce::String& name)
{
    const auto file = userPresetFile(name);
    if (file == juce::File())
        return {{}, PresetFileProblem::nameIllegal};
    auto preset = readPresetFile(file);
    if (preset.valid)
        return {std::move(preset), PresetFileProblem::none};
    // A file that exists but cannot be read is fileUnreadable; otherwise it is fileGone, without
    // asking the disk why, unlike whyMissing.
    return {std::move(preset),
            file.exists() ? PresetFileProblem::fileUnreadable : PresetFileProblem::fileGone};
}

PresetFileProblem editUserPresetMeta(const juce::String& name, const PresetMeta& meta,
                                     orbel::DiskWrite* whyNotWritten)
{
    auto read = readUserPreset(name);
    if (read.problem != PresetFileProblem::none)
        return read.problem;
    auto& preset = read.preset;
    preset.meta = meta;
    // Tags pass through parseTags again, so edited tags become trimmed, lower case and free of
    // repeats, as a read would give them.
    preset.meta.tags = parseTags(meta.tags.joinIntoString(","));
    // The file is replaced through writePresetFile, so a failed write leaves the earlier file as
    // it was.
    if (const auto written = writePresetFile(userPresetFile(name), preset); !written)
    {
        if (whyNotWritten != nullptr)
            *whyNotWritten = written;
        return PresetFileProblem::notWritten;
    }
    return PresetFileProblem::none;
}

bool updateUserPresetMeta(const juce::String& name, const PresetMeta& meta)
{
    return editUserPresetMeta(name, meta) == PresetFileProblem::none;
}

} // namespace marqen
