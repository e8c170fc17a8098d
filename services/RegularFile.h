#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace orbel
{

// Whether the path names a regular file (a link to one counts). A FIFO, a device or a socket does not:
// opening one by name can wait for good (a FIFO waits for its other end) or do what its driver does.
bool isRegularFile(const juce::File& file);

// open(2) for a regular file only: anything else that is there is never opened, and the opening itself does
// not wait, so that a FIFO put in the file's place after the check cannot hold the caller either. With
// O_CREAT a missing file is made; with O_NOFOLLOW a link is not opened (ELOOP). An open that a signal
// interrupts is tried again. The descriptor, or -1.
int openRegularFile(const juce::File& file, int flags, mode_t mode = 0);

} // namespace orbel
