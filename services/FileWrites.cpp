#include "services/FileWrites.h"

#include "services/FileNameBytes.h"
#include "services/FolderFiles.h"
#include "services/Log.h"
#include "services/RegularFile.h"
#include "services/UnnamedFolders.h"
#include "services/WriteCalls.h"

#include <cerrno>
#include <climits>
#include <cstring>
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
// Links followed to the file a target stands for before the chain is taken as a loop, as the system does.
constexpr int linksToFollow = 40;
const juce::String temporaryMark{".tmp"};

using WriteBody = std::function<DiskWrite(int descriptor)>;
// The temporary file's name for a write to the file the target stands for.
using NamesBeside = std::function<juce::File(const juce::File& written)>;

struct NewTemporary
{
    int descriptor = -1;
    juce::File file;
    DiskWrite why;
};

// The mode of the file a write makes: that of the file it replaces, or the usual one for a new file.
struct WrittenMode
{
    bool kept = false;
    mode_t mode = 0644;
};

// The file that target stands for: target itself, or the end of its chain of symbolic links. A link that
// points nowhere stands for the file it names, which the write makes.
juce::File fileBehindLinks(const juce::File& target)
{
    auto file = target;
    for (int hop = 0; hop < linksToFollow; ++hop)
    {
        const auto path = file.getFullPathName().toStdString();
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return file;
        std::vector<char> points(PATH_MAX + 1);
        const auto length = ::readlink(path.c_str(), points.data(), points.size() - 1);
        if (length <= 0)
            return file;
        const auto pointed = juce::String::fromUTF8(points.data(), (int)length);
        file = juce::File::isAbsolutePath(pointed) ? juce::File(pointed)
                                                   : file.getParentDirectory().getChildFile(pointed);
    }
    return file;
}

NewTemporary createTemporary(const juce::File& target, const TemporaryNames& temporaryNames, mode_t mode)
{
    juce::File file;
    for (int attempt = 0; attempt < temporaryNameTries; ++attempt)
    {
        file = temporaryNames();
        const auto path = file.getFullPathName().toStdString();
        const int descriptor = retriedWhenInterrupted(
            [&path, mode]
            { return writeCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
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
    if (retriedWhenInterrupted([descriptor] { return writeCalls().sync(descriptor); }) == 0 ||
        errno == EINVAL)
        return 0;
    return errno;
}

// The mode the new file takes, or why the file may not be replaced: no one may write it.
DiskWrite modeToKeep(const juce::File& written, WrittenMode& mode)
{
    struct stat info;
    if (::stat(written.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    mode = {true, (mode_t)(info.st_mode & 07777)};
    // The owner's write bit gone, or the system's no: as root may write anything, the bits are asked too.
    if ((info.st_mode & 0222) == 0 ||
        (::access(written.getFullPathName().toRawUTF8(), W_OK) != 0 && errno == EACCES))
        return DiskWrite::readOnlyFile(written);
    return {};
}

// Gives the temporary file the mode of the file it replaces: made for its owner alone, it is widened only
// to what the old file allowed, so no one reads the new bytes who could not read the old ones.
DiskWrite giveMode(int descriptor, const WrittenMode& mode, const juce::File& written)
{
    if (!mode.kept)
        return {};
    if (retriedWhenInterrupted([descriptor, &mode]
                               { return writeCalls().changeMode(descriptor, mode.mode); }) != 0)
        return DiskWrite::failure(errno, written);
    return {};
}

// The body is written to a new temporary file, which is synced, closed and renamed over target; then the
// folder is synced. A failure before the rename leaves target as it was and removes the temporary file.
DiskWrite replaceThroughTemporary(const juce::File& target, const NamesBeside& namesBeside,
                                  const WriteBody& writeBody, WrittenMode mode = {})
{
    const auto written = fileBehindLinks(target);
    if (const auto refused = modeToKeep(written, mode); !refused)
        return refused;
    const auto temporary = createTemporary(
        written, [&] { return namesBeside(written); }, mode.kept ? 0600 : mode.mode);
    if (temporary.descriptor < 0)
        return temporary.why;

    auto done = giveMode(temporary.descriptor, mode, written);
    if (done)
        done = writeBody(temporary.descriptor);
    if (done)
        if (const int error = synced(temporary.descriptor))
            done = DiskWrite::failure(error, written);
    if (closeFile(temporary.descriptor) != 0 && done)
        done = DiskWrite::failure(errno, written);
    const auto temporaryPath = temporary.file.getFullPathName().toStdString();
    const auto writtenPath = written.getFullPathName().toStdString();
    if (done && retriedWhenInterrupted(
                    [&] { return writeCalls().rename(temporaryPath.c_str(), writtenPath.c_str()); }) != 0)
        done = DiskWrite::failure(errno, written);
    if (!done)
    {
        removeFile(temporary.file);
        return done;
    }
    syncFolderAfter(written.getParentDirectory(), "the rename of \"" + written.getFullPathName() + "\"");
    return {};
}

DiskWrite copyBytes(int from, int to, const juce::File& source, const juce::File& target)
{
    std::vector<char> piece(copyPieceBytes);
    for (;;)
    {
        const auto got =
            retriedWhenInterrupted([&] { return writeCalls().read(from, piece.data(), piece.size()); });
        if (got < 0)
            return DiskWrite::unreadable(errno, source);
        if (got == 0)
            return {};
        if (const int error = writeAllBytes(to, piece.data(), (size_t)got))
            return DiskWrite::failure(error, target);
    }
}

bool isHexNumber(const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 16 && text.containsOnly("0123456789abcdef");
}

NamesBeside hiddenNames()
{
    return [](const juce::File& written) { return hiddenTemporaryBeside(written); };
}
} // namespace

int writeAllBytes(int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const auto written =
            retriedWhenInterrupted([&] { return writeCalls().write(descriptor, bytes, size); });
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

int syncFolder(const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();
    const int descriptor = retriedWhenInterrupted(
        [&path] { return writeCalls().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (descriptor < 0)
        return errno == EACCES ? 0 : errno;
    const int error = synced(descriptor);
    closeFile(descriptor);
    return error;
}

void syncFolderAfter(const juce::File& folder, const juce::String& change)
{
    if (const int error = syncFolder(folder))
        appendLogLine("Folder not synced after " + change + ": \"" + folder.getFullPathName() + "\" (" +
                      juce::String(std::strerror(error)) + "); the change is in place, a crash may undo it");
}

int closeFile(int descriptor)
{
    if (writeCalls().close(descriptor) == 0 || errno == EINTR)
        return 0;
    return errno;
}

int removeFile(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (retriedWhenInterrupted([&path] { return writeCalls().unlink(path.c_str()); }) == 0)
        return 0;
    return errno;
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
    const auto path = folder.getFullPathName().toStdString();
    if (retriedWhenInterrupted([&path] { return writeCalls().makeFolder(path.c_str(), 0777); }) == 0 ||
        (errno == EEXIST && folder.isDirectory()))
        return {};
    return DiskWrite::failure(errno, folder);
}

juce::File hiddenTemporaryBeside(const juce::File& target)
{
    const auto suffix =
        temporaryMark + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    const auto room = maxFileNameBytes - 1 - suffix.getNumBytesAsUTF8();
    return target.getSiblingFile("." + cutToUtf8Bytes(target.getFileName(), room) + suffix);
}

bool isHiddenTemporaryName(const juce::String& name)
{
    const int mark = name.lastIndexOf(temporaryMark);
    return name.startsWithChar('.') && mark > 1 && isHexNumber(name.substring(mark + temporaryMark.length()));
}

void removeStaleTemporaries(const juce::File& folder,
                            const std::function<bool(const juce::File&)>& isLeftover)
{
    const auto staleBefore = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(1);
    for (const auto& candidate : filesInFolder(folder).files)
        if (isHiddenTemporaryName(candidate.getFileName()) && !candidate.isSymbolicLink() &&
            candidate.getLastModificationTime() < staleBefore && isLeftover(candidate))
            removeFile(candidate);
}

DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size,
                          const TemporaryNames& temporaryNames)
{
    // A name beside a link is given beside the file the link stands for.
    return replaceThroughTemporary(
        target,
        [&temporaryNames](const juce::File& written)
        { return written.getSiblingFile(temporaryNames().getFileName()); },
        [&target, data, size](int descriptor) -> DiskWrite
        {
            if (const int error = writeAllBytes(descriptor, data, size))
                return DiskWrite::failure(error, target);
            return {};
        });
}

DiskWrite writeThenRename(const juce::File& target, const void* data, size_t size)
{
    if (const auto extension = target.getFileExtension(); extension.isNotEmpty())
        removeStaleTemporaries(
            target.getParentDirectory(),
            [&extension](const juce::File& temporary)
            {
                const auto name = temporary.getFileName();
                return name.substring(0, name.lastIndexOf(temporaryMark)).endsWith(extension);
            });
    return replaceThroughTemporary(target, hiddenNames(),
                                   [&target, data, size](int descriptor) -> DiskWrite
                                   {
                                       if (const int error = writeAllBytes(descriptor, data, size))
                                           return DiskWrite::failure(error, target);
                                       return {};
                                   });
}

DiskWrite copyThenRename(const juce::File& source, const juce::File& target)
{
    const int from = openRegularFile(source, O_RDONLY);
    if (from < 0)
        return DiskWrite::unreadable(errno, source);
    WrittenMode mode;
    struct stat info;
    if (::fstat(from, &info) == 0)
        mode.mode = info.st_mode & 07777;
    const auto copied = replaceThroughTemporary(
        target, hiddenNames(),
        [from, &source, &target](int to) { return copyBytes(from, to, source, target); }, mode);
    closeFile(from);
    return copied;
}

DiskWrite writeNewFile(const juce::File& destination, const void* data, size_t size, mode_t mode)
{
    const auto temporary = createTemporary(
        destination, [&destination] { return hiddenTemporaryBeside(destination); }, mode);
    if (temporary.descriptor < 0)
        return temporary.why;
    DiskWrite done;
    if (const int error = writeAllBytes(temporary.descriptor, data, size))
        done = DiskWrite::failure(error, destination);
    else if (const int unsynced = synced(temporary.descriptor))
        done = DiskWrite::failure(unsynced, destination);
    if (closeFile(temporary.descriptor) != 0 && done)
        done = DiskWrite::failure(errno, destination);
    const auto from = temporary.file.getFullPathName().toStdString();
    const auto to = destination.getFullPathName().toStdString();
    if (done && retriedWhenInterrupted(
                    [&] { return writeCalls().renameWithoutReplacing(from.c_str(), to.c_str()); }) != 0)
    {
        if (errno == EEXIST)
            done = DiskWrite::alreadyThere(destination);
        else if (errno != EINVAL && errno != ENOSYS)
            done = DiskWrite::failure(errno, destination);
        // A file system without the flag: the look and the rename are two steps there.
        else if (destination.exists())
            done = DiskWrite::alreadyThere(destination);
        else if (retriedWhenInterrupted([&] { return writeCalls().rename(from.c_str(), to.c_str()); }) != 0)
            done = DiskWrite::failure(errno, destination);
    }
    if (!done)
    {
        removeFile(temporary.file);
        return done;
    }
    syncFolderAfter(destination.getParentDirectory(),
                    "the new file \"" + destination.getFullPathName() + "\"");
    return {};
}

} // namespace orbel
