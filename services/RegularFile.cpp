#include "services/RegularFile.h"

#include "services/WriteCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbel
{
namespace
{
// -1, with errno saying why for whoever reports the failure: the error of the open that was not tried.
int notRegular(const struct stat& info)
{
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    return -1;
}
} // namespace

bool isRegularFile(const juce::File& file)
{
    struct stat info;
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

int openRegularFile(const juce::File& file, int flags, mode_t mode)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info;
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        return notRegular(info);

    const int fd = retriedWhenInterrupted([&] { return ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode); });
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return notRegular(info);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace orbel
