#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{

// An exclusive lock on a file that excludes every other holder, whether in another process or in another
// module of this process (each holder opens the file itself, and the lock belongs to that opening).
class LogFileLock
{
  public:
    explicit LogFileLock(const juce::File& lockFile);
    ~LogFileLock();

    // Waits for the lock; false when the lock file cannot be opened.
    bool lock();
    // Takes the lock only when it is free.
    bool tryLock();
    void unlock();

    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

  private:
    bool acquire(bool wait);

    int fd = -1;
    bool held = false;
};

} // namespace orbel
