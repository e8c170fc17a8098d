#pragma once

#include "services/DiskWrite.h"

#include <juce_core/juce_core.h>

namespace orbel
{

// What came of moving a file to the trash, and when it stayed, whose refusal that was.
struct TrashMove
{
    enum class Refusal
    {
        none,
        byFolder, // the file cannot leave its folder (nor be deleted), or cannot be read to be copied
        byTrash   // the trash cannot take it: a read-only or full disk, a file in its place, no permission
    };

    Refusal refusal = Refusal::none;
    DiskWrite why;

    bool done() const noexcept { return refusal == Refusal::none; }
    explicit operator bool() const noexcept { return done(); }
};

// Moves a file to the desktop's trash so that the user can restore it: on Linux the freedesktop.org trash
// (the file under files/ and its original path and deletion time in info/NAME.trashinfo, which the
// framework's own moveToTrash leaves out). A file on another disk than the trash is copied there a piece at
// a time. When the file could not be moved it is unchanged, and the result says why.
TrashMove moveFileToTrash(const juce::File& file);

// The freedesktop.org trash folder of the user: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
juce::File userTrashFolder();

} // namespace orbel
