#pragma once

#include "services/DiskWrite.h"

#include <juce_core/juce_core.h>

namespace orbel
{

// Moves a file to the desktop's trash so that the user can restore it: on Linux the freedesktop.org trash
// (the file under files/ and its original path and deletion time in info/NAME.trashinfo, which the
// framework's own moveToTrash leaves out). A file on another disk than the trash is copied there a piece at
// a time. When the file could not be moved it is unchanged, and the result says why.
DiskWrite moveFileToTrash(const juce::File& file);

// The freedesktop.org trash folder of the user: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
juce::File userTrashFolder();

} // namespace orbel
