#pragma once

#include "services/DiskWrite.h"

#include <functional>

namespace orbel
{

// Makes the folder and every missing parent, and says why when that failed. A folder that cannot be named
// (UnnamedFolders.h) is never made, nor any of its parents.
DiskWrite makeFolder(const juce::File& folder);

// A new name for the temporary file of a write to target, on every call: in target's folder, so that the
// rename over target stays on its disk.
using TemporaryNames = std::function<juce::File()>;

// A hidden name beside target that ends in a random number and fits a file name's bytes, however long
// target's name is: ".NAME.tmp" and the number in hex.
juce::File hiddenTemporaryBeside(const juce::File& target);

// Whether the name is one hiddenTemporaryBeside gives.
bool isHiddenTemporaryName(const juce::String& name);

// Removes the files of the folder that hiddenTemporaryBeside named and that a write killed before its
// rename left behind: those older than a minute (a write in progress is younger), not links, and that
// isLeftover agrees to.
void removeStaleTemporaries(const juce::File& folder,
                            const std::function<bool(const juce::File&)>& isLeftover);

// Writes the bytes to a new temporary file, syncs it, renames it over target in one step and syncs the
// folder, so that a reader sees the old file or the new one, never a part, and neither a failed write nor a
// crash leaves an empty or partial target. A name that is taken (a temporary file a crash left behind) is
// passed over for the next. The temporary file is removed when anything failed; once the rename is done the
// new file is in place, and a folder sync that fails after it is logged, not told as a failed write.
//
// An existing target keeps its mode (a file only its owner may read stays so), and a target that no one may
// write (a read-only file) is refused, as a file manager would. A target that is a symbolic link (as
// dotfile managers keep files) is written at the file it points to, so that the link stays a link.
DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size,
                          const TemporaryNames& temporaryNames);
// The same with hiddenTemporaryBeside's names; the stale temporary files of earlier writes of files of
// target's extension in its folder are removed first.
DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size);

// The same for a copy of source, read and written a bounded piece at a time, whatever its size, with
// source's mode. A source that cannot be read is told by source's path.
DiskWrite copyThenRename(const juce::File& source, const juce::File& target);

// Writes the bytes with that mode to a new file of hiddenTemporaryBeside's name beside destination, syncs it
// and moves it to destination only when nothing is there (alreadyThere otherwise), then syncs the folder.
// Nothing is left when it failed.
DiskWrite writeNewFile(const juce::File& destination, const void* data, size_t size, mode_t mode);

// Writes every byte, taking a short write as a reason to go on; 0, or the error that stopped it.
int writeAllBytes(int descriptor, const void* data, size_t size);

// Syncs the file's bytes to the disk; 0, or the error.
int syncFile(int descriptor);

// Syncs the folder, so that a rename into it or a removal from it lasts through a crash; 0, or the error. A
// folder the user may write but not read cannot be opened to be synced, and is left to the system.
int syncFolder(const juce::File& folder);

// Syncs the folder after a change in it that is done already: a failure is logged, since the change is in
// place and the one who asked is told so.
void syncFolderAfter(const juce::File& folder, const juce::String& change);

// Closes the descriptor; 0, or the error. An interrupted close has closed it all the same.
int closeFile(int descriptor);

// Removes the file; 0, or the error.
int removeFile(const juce::File& file);

} // namespace orbel
