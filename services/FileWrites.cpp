#include "services/FileWrites.h"

#include "services/UnnamedFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbel
{
namespace
{
// 0 when every byte was written, else the error that stopped it.
int writeAll(int descriptor, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        bytes += written;
        size -= (size_t)written;
    }
    return 0;
}
} // namespace

DiskWrite makeFolder(const juce::File& folder)
{
    if (!canBeNamed(folder))
        return whyUnnamed(folder);
    if (folder.isDirectory())
        return {};
    const auto parent = folder.getParentDirectory();
    if (parent != folder)
        if (const auto made = makeFolder(parent); !made)
            return made;
    if (::mkdir(folder.getFullPathName().toRawUTF8(), 0777) == 0 || (errno == EEXIST && folder.isDirectory()))
        return {};
    return DiskWrite::failure(errno, folder);
}

DiskWrite writeThenRename(const juce::File& temporary, const juce::File& target, const void* data,
                          size_t size)
{
    const auto temporaryPath = temporary.getFullPathName().toStdString();
    const int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return DiskWrite::failure(errno, target);

    int error = writeAll(descriptor, static_cast<const char*>(data), size);
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;
    if (error == 0)
        return {};
    ::unlink(temporaryPath.c_str());
    return DiskWrite::failure(error, target);
}

} // namespace orbel
