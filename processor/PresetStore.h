#pragma once

#include "processor/PresetFile.h"
#include "processor/PresetStoreLists.h"
#include "processor/PresetStoreNames.h"

namespace marqen
{

// Results of writeUserPreset.
enum UserPresetSaveResult : int
{
    presetSaved = 0,
    presetNameTaken = 1,   // something of that name exists and overwriting was not asked for
    presetNameIllegal = 2, // legalPresetName left nothing
    presetNotWritten = 3   // the folder could not be made or the file not written
};

// The readable user preset files, sorted by file name (natural order, ignoring case).
juce::Array<juce::File> listUserPresetFiles();
int compareUserPresetFiles(const juce::File& first, const juce::File& second);

// Saves under the legal form of preset.name, which finalName receives. For presetNotWritten, whyNotWritten
// (when given) receives what the disk refused.
int writeUserPreset(const PresetData& preset, bool overwrite, juce::String& finalName,
                    orbel::DiskWrite* whyNotWritten = nullptr);

// Why a user preset could not be read, rewritten, renamed or deleted: each is a different thing to tell the
// user.
enum class PresetFileProblem
{
    none,
    nameIllegal,    // the name has no file in the presets folder
    nameTaken,      // another preset or file has the new name
    fileGone,       // nothing is at the preset's file: it was renamed or removed
    fileUnreadable, // something is there, but it does not read as a preset
    notWritten,     // the disk refused the change (PresetFileOutcome::disk says why)
    trashRefused    // the trash cannot take the file (disk says why); it can still be deleted for good
};

struct PresetFileOutcome
{
    PresetFileProblem problem = PresetFileProblem::none;
    orbel::DiskWrite disk; // why, for notWritten and trashRefused
};

// Returns the legal new name, or an empty string when nothing was renamed; outcome (when given) receives
// why. A rename that changes only letter case is allowed, but never over another preset whose name differs
// from the old one.
juce::String renameUserPresetFile(const juce::String& oldName, const juce::String& newName,
                                  PresetFileOutcome* outcome = nullptr);

// Moves the preset's file to the trash and forgets its key in the lists. A file the trash cannot take stays
// where it is (trashRefused): the user asked for it to go to the trash, not to be lost.
bool deleteUserPresetFile(const juce::String& name, PresetFileOutcome* outcome = nullptr);

// Deletes the preset's file without the trash, once the user has said so, and forgets its key in the lists.
bool deleteUserPresetFileForGood(const juce::String& name, PresetFileOutcome* outcome = nullptr);

struct UserPresetRead
{
    PresetData preset; // valid when problem is none
    PresetFileProblem problem = PresetFileProblem::none;
};

UserPresetRead readUserPreset(const juce::String& name);

// Rewrites category, tags and description of a user preset, keeping its name and values. For notWritten,
// whyNotWritten (when given) receives what the disk refused.
PresetFileProblem editUserPresetMeta(const juce::String& name, const PresetMeta& meta,
                                     orbel::DiskWrite* whyNotWritten = nullptr);
// True when editUserPresetMeta rewrote the file.
bool updateUserPresetMeta(const juce::String& name, const PresetMeta& meta);

} // namespace marqen
