#include "services/FileWrites.h"

#include "services/FileNameBytes.h"
#include "services/RegularFile.h"
#include "services/UnnamedFolders.h"
#include "services/WriteCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbel
{
namespace
{
// Names a write tries for its temporary file before it gives up: each is random, so only a folder full of
// leftovers, or something that takes every name just before the write does, uses them up.
constexpr int temporaryNameTries = 100;
// The bytes a copy holds at a time.
constexpr size_t copyPieceBytes = 64 * 1024;

using WriteBody = std::function<DiskWrite(int descriptor)>;

struct NewTemporary
{
    int descriptor = -1;
    juce::File file;
    DiskWrite why;
};

NewTemporary createTemporary(const juce::File& target, const TemporaryNames& temporaryNames)
{
    juce::File file;
    for (int attempt = 0; attempt < temporaryNameTries; ++attempt)
    {
        file = temporaryNames();
        const int descriptor = writeCalls().open(file.getFullPathName().toRawUTF8(),
                                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0)
            return {descriptor, file, {}};
        if (errno != EEXIST)
            return {-1, file, DiskWrite::failure(errno, target)};
    }
    return {-1, file, DiskWrite::alreadyThere(file)};
}

// 0, or the error of the sync. A file system that cannot sync (EINVAL) has nothing to make lasting.
int synced(int descriptor)
{
    if (writeCalls().sync(descriptor) == 0 || errno == EINVAL)
        return 0;
    return errno;
}

// Makes a rename into the folder last through a crash. A folder the user may write but not read cannot be
// opened to be synced, and is left to the system.
int syncFolder(const juce::File& folder)
{
    const int descriptor = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    const int error = synced(descriptor);
    ::close(descriptor);
    return error;
}

// The body is written to a new temporary file, which is synced, closed and renamed over target; then the
// folder is synced. A failure before the rename leaves target as it was and removes the temporary file. A
// folder sync that fails is told too, though the new file is in target's place by then.
DiskWrite replaceThroughTemporary(const juce::File& target, const TemporaryNames& temporaryNames,
                                  const WriteBody& writeBody)
{
    const auto temporary = createTemporary(target, temporaryNames);
    if (temporary.descriptor < 0)
        return temporary.why;

    auto written = writeBody(temporary.descriptor);
    if (written)
        if (const int error = synced(temporary.descriptor))
            written = DiskWrite::failure(error, target);
    if (::close(temporary.descriptor) != 0 && written)
        written = DiskWrite::failure(errno, target);
    const auto temporaryPath = temporary.file.getFullPathName().toStdString();
    if (written && writeCalls().rename(temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        written = DiskWrite::failure(errno, target);
    if (!written)
    {
        ::unlink(temporaryPath.c_str());
        return written;
    }
    if (const int error = syncFolder(target.getParentDirectory()))
        return DiskWrite::failure(error, target);
    return {};
}

DiskWrite copyBytes(int from, int to, const juce::File& source, const juce::File& target)
{
    std::vector<char> piece(copyPieceBytes);
    for (;;)
    {
        const auto got = ::read(from, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return DiskWrite::unreadable(errno, source);
        if (got == 0)
            return {};
        if (const int error = writeAllBytes(to, piece.data(), (size_t)got))
            return DiskWrite::failure(error, target);
    }
}
} // namespace

int writeAllBytes(int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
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

int syncFile(int descriptor)
{
    return synced(descriptor);
}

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

juce::File hiddenTemporaryBeside(const juce::File& target)
{
    const auto suffix = ".tmp" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    const auto room = maxFileNameBytes - 1 - suffix.getNumBytesAsUTF8();
    return target.getSiblingFile("." + cutToUtf8Bytes(target.getFileName(), room) + suffix);
}

DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size,
                          const TemporaryNames& temporaryNames)
{
    return replaceThroughTemporary(target, temporaryNames,
                                   [&target, data, size](int descriptor) -> DiskWrite
                                   {
                                       if (const int error = writeAllBytes(descriptor, data, size))
                                           return DiskWrite::failure(error, target);
                                       return {};
                                   });
}

DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size)
{
    return writeThenRename(target, data, size, [&target] { return hiddenTemporaryBeside(target); });
}

DiskWrite copyThenRename(const juce::File& source, const juce::File& target)
{
    const int from = openRegularFile(source, O_RDONLY);
    if (from < 0)
        return DiskWrite::unreadable(errno, source);
    const auto copied = replaceThroughTemporary(
        target, [&target] { return hiddenTemporaryBeside(target); },
        [from, &source, &target](int to) { return copyBytes(from, to, source, target); });
    ::close(from);
    return copied;
}

} // namespace orbel
