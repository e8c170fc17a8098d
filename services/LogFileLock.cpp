#include "services/LogFileLock.h"

#include "services/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orbel
{

// flock, not fcntl record locks: those belong to the process, so two modules in one host would not
// exclude each other, and closing any descriptor of the file would drop the other's lock.
LogFileLock::LogFileLock(const juce::File& lockFile) : fd(openRegularFile(lockFile, O_RDWR | O_CREAT, 0644))
{
}

LogFileLock::~LogFileLock()
{
    unlock();
    if (fd >= 0)
        ::close(fd);
}

bool LogFileLock::lock(int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!acquire())
    {
        const juce::uint32 elapsed = juce::Time::getMillisecondCounter() - start; // unsigned: wraps safely
        if (fd < 0 || elapsed >= (juce::uint32)juce::jmax(0, timeoutMs))
            return false;
        juce::Thread::sleep(2);
    }
    return true;
}

bool LogFileLock::tryLock()
{
    return acquire();
}

bool LogFileLock::acquire()
{
    if (fd < 0 || held)
        return held;

    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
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
