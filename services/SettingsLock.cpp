#include "services/SettingsLock.h"

#include "services/FileWrites.h"
#include "services/RegularFile.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace orbel::settings
{

#if JUCE_WINDOWS

FileLock::FileLock(const juce::File& lockFile, int timeoutMs)
    : processLock(std::make_unique<juce::InterProcessLock>(
          "OrbelSettings" + juce::String::toHexString(lockFile.getFullPathName().hashCode64())))
{
    locked = processLock->enter(timeoutMs);
}

FileLock::~FileLock()
{
    if (locked)
        processLock->exit();
}

#else

FileLock::FileLock(const juce::File& lockFile, int timeoutMs)
{
    openProblem = makeFolder(lockFile.getParentDirectory());
    if (!openProblem)
        return;
    descriptor = openRegularFile(lockFile, O_RDWR | O_CREAT, 0600);
    if (descriptor < 0)
    {
        openProblem = DiskWrite::failure(errno, lockFile);
        return;
    }

    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        const juce::uint32 elapsed = juce::Time::getMillisecondCounter() - start; // unsigned: wraps safely
        if (elapsed >= (juce::uint32)timeoutMs)
            return;
        juce::Thread::sleep(2);
    }
}

FileLock::~FileLock()
{
    if (descriptor >= 0)
        ::close(descriptor); // closing the descriptor releases the lock
}

#endif

} // namespace orbel::settings
