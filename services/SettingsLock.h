#pragma once

#include "services/DiskWrite.h"

#include <juce_core/juce_core.h>

namespace orbel::settings
{

// An exclusive lock on a lock file, held for the lifetime of the object. It excludes other processes and
// also the other plug-in module loaded into this process (each module opens the file on its own), which the
// framework's InterProcessLock does not: its POSIX record locks belong to the whole process.
class FileLock
{
  public:
    explicit FileLock(const juce::File& lockFile, int timeoutMs = 2000);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock could not be taken in time (a timeout of 0 tries once): the caller must not write
    // the file then, and keeps its change for a later try rather than hang the user interface.
    bool isLocked() const noexcept { return locked; }

    // What came of making and opening the lock file: when that failed no writer can take the lock, and it
    // says why the settings cannot be written either.
    const DiskWrite& opening() const noexcept { return openProblem; }

  private:
#if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> processLock;
#else
    int descriptor = -1;
#endif
    bool locked = false;
    DiskWrite openProblem;
};

} // namespace orbel::settings
