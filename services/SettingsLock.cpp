#include "services/SettingsLock.h"

#include "services/FileWrites.h"
#include "services/RegularFile.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace
{
// Why the lock file could not be opened. A link in its place is never followed: another user's link could
// make the program create or lock a file of the link's choosing.
DiskWrite whyNotOpened(int error, const juce::File& lockFile)
{
    struct stat info;
    const bool there = ::lstat(lockFile.getFullPathName().toRawUTF8(), &info) == 0;
    if (error == ELOOP && there && S_ISLNK(info.st_mode))
        return {DiskWrite::Problem::notAFile, S_IFLNK, lockFile.getFullPathName()};
    // No permission to make it is the folder's fault; no permission to open it, the lock file's own.
    if ((error == EACCES || error == EPERM) && !there)
        return DiskWrite::failure(error, lockFile.getParentDirectory());
    return DiskWrite::failure(error, lockFile);
}
} // namespace

FileLock::FileLock(const juce::File& lockFile, int timeoutMs)
{
    openProblem = makeFolder(lockFile.getParentDirectory());
    if (!openProblem)
        return;
    descriptor = openRegularFile(lockFile, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (descriptor < 0)
    {
        openProblem = whyNotOpened(errno, lockFile);
        return;
    }

    const auto start = juce::Time::getMillisecondCounter();
    for (int tries = 0;; ++tries)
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
        // Quick at first, as most writes take a few milliseconds; a long wait costs little.
        juce::Thread::sleep(juce::jmin(2 << juce::jmin(tries, 4), timeoutMs - (int)elapsed));
    }
}

FileLock::~FileLock()
{
    if (descriptor >= 0)
        ::close(descriptor); // closing the descriptor releases the lock
}

#endif

} // namespace orbel::settings
