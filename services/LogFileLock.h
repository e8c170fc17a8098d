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

    // Waits for the lock up to timeoutMs; false when it stays held that long or the lock file cannot be
    // opened. A writer stuck in another process must not stall the caller (often the message thread).
    bool lock(int timeoutMs = defaultTimeoutMs);
    // Takes the lock only when it is free.
    bool tryLock();

    static constexpr int defaultTimeoutMs = 1000;
    void unlock();

    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

  private:
    bool acquire();

    int fd = -1;
    bool held = false;
};

} // namespace orbel
