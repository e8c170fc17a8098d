#pragma once

#include "services/DiskWrite.h"

namespace orbel
{

// Makes the folder and every missing parent, and says why when that failed. A folder that cannot be named
// (UnnamedFolders.h) is never made, nor any of its parents.
DiskWrite makeFolder(const juce::File& folder);

// Writes the bytes to a new temporary file and renames it over target in one step, so that a reader sees the
// old file or the new one, never a part, and a failed write leaves any earlier file whole. The temporary file
// is removed when anything failed.
DiskWrite writeThenRename(const juce::File& temporary, const juce::File& target, const void* data,
                          size_t size);

} // namespace orbel
