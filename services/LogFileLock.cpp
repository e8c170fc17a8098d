#include "services/LogFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orbel
{

// flock, not fcntl record locks: those belong to the process, so two modules in one host would not
// exclude each other, and closing any descriptor of the file would drop the other's lock.
LogFileLock::LogFileLock(const juce::File& lockFile)
    : fd(::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
}

LogFileLock::~LogFileLock()
{
    unlock();
    if (fd >= 0)
        ::close(fd);
}

bool LogFileLock::lock()
{
    return acquire(true);
}

bool LogFileLock::tryLock()
{
    return acquire(false);
}

bool LogFileLock::acquire(bool wait)
{
    if (fd < 0 || held)
        return held;

    int result;
    do
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);

    held = result == 0;
    return held;
}

void LogFileLock::unlock()
{
    if (held)
        ::flock(fd, LOCK_UN);
    held = false;
}

} // namespace orbel
