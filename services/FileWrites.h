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
// target's name is.
juce::File hiddenTemporaryBeside(const juce::File& target);

// Writes the bytes to a new temporary file, syncs it, renames it over target in one step and syncs the
// folder, so that a reader sees the old file or the new one, never a part, and neither a failed write nor a
// crash leaves an empty or partial target. A name that is taken (a temporary file a crash left behind) is
// passed over for the next. The temporary file is removed when anything failed.
DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size,
                          const TemporaryNames& temporaryNames);
DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size);

// The same for a copy of source, read and written a bounded piece at a time, whatever its size. A source
// that cannot be read is told by source's path.
DiskWrite copyThenRename(const juce::File& source, const juce::File& target);

// Writes every byte, taking a short write as a reason to go on; 0, or the error that stopped it.
int writeAllBytes(int descriptor, const void* data, size_t size);

// Syncs the file's bytes to the disk; 0, or the error.
int syncFile(int descriptor);

} // namespace orbel
