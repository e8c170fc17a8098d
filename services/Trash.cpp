#include "services/Trash.h"

#include "services/FileNameBytes.h"
#include "services/FileWrites.h"
#include "services/Utf8Bytes.h"
#include "services/WriteCalls.h"

#include <cerrno>

#if !JUCE_WINDOWS
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orbel
{

#if JUCE_WINDOWS

juce::File userTrashFolder()
{
    return {};
}

TrashMove moveFileToTrash(const juce::File& file)
{
    if (file.existsAsFile() && file.moveToTrash())
        return {};
    return {TrashMove::Refusal::byTrash, {DiskWrite::Problem::other, EIO, file.getFullPathName()}};
}

#else

namespace
{
// The Path key of a .trashinfo file: the absolute path, URL-escaped byte by byte.
juce::String escapedPath(const juce::String& path)
{
    juce::String escaped;
    for (const char* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char)*p;
        if (juce::CharacterFunctions::isLetterOrDigit((char)byte) ||
            juce::String("/-_.!~*'()").containsChar(byte))
            escaped << (char)byte;
        else
            escaped << "%" << juce::String::toHexString((int)byte).paddedLeft('0', 2).toUpperCase();
    }
    return escaped;
}

juce::String trashInfo(const juce::File& original)
{
    return "[Trash Info]\nPath=" + escapedPath(original.getFullPathName()) +
           "\nDeletionDate=" + juce::Time::getCurrentTime().formatted("%Y-%m-%dT%H:%M:%S") + "\n";
}

// Creating the info file exclusively claims its name in the trash against other deleting processes.
int createNewFile(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    return retriedWhenInterrupted(
        [&path] { return writeCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
}

const juce::String infoExtension(".trashinfo");

// The name under files/ whose info file name still fits a file name: a long name loses the end of its stem.
juce::String candidateName(const juce::File& file, int attempt)
{
    const auto tail = (attempt == 1 ? juce::String() : "." + juce::String(attempt)) + file.getFileExtension();
    const auto room = maxFileNameBytes - infoExtension.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8();
    return cutToUtf8Bytes(file.getFileNameWithoutExtension(), room) + tail;
}

TrashMove refusedByFolder(const DiskWrite& why)
{
    return {TrashMove::Refusal::byFolder, why};
}

TrashMove refusedByTrash(const DiskWrite& why)
{
    return {TrashMove::Refusal::byTrash, why};
}

// 0 when the text was written and synced, so that a crash leaves no empty info file; else the error.
int writeAndSync(int descriptor, const juce::String& text)
{
    if (const int error = writeAllBytes(descriptor, text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return error;
    return syncFile(descriptor);
}

// A file on another disk than the trash is copied there, and removed once its copy is whole.
TrashMove copyAcrossDisks(const juce::File& file, const juce::File& target)
{
    if (const auto copied = copyThenRename(file, target); !copied)
        return copied.problem == DiskWrite::Problem::unreadable ? refusedByFolder(copied)
                                                                : refusedByTrash(copied);
    if (const int error = removeFile(file))
    {
        // Nothing else was at target: its name was free and its info file is claimed.
        removeFile(target);
        return refusedByFolder(DiskWrite::failure(error, file));
    }
    syncFolderAfter(file.getParentDirectory(), "the move of \"" + file.getFullPathName() + "\" to the trash");
    return {};
}

// The file's own folder was found writable before, so a rename that fails for another reason than the
// disks is the trash's.
TrashMove moveInto(const juce::File& file, const juce::File& target)
{
    const auto from = file.getFullPathName().toStdString();
    const auto to = target.getFullPathName().toStdString();
    if (retriedWhenInterrupted([&] { return writeCalls().rename(from.c_str(), to.c_str()); }) == 0)
    {
        const auto change = "the move of \"" + file.getFullPathName() + "\" to the trash";
        syncFolderAfter(target.getParentDirectory(), change);
        syncFolderAfter(file.getParentDirectory(), change);
        return {};
    }
    if (errno == EXDEV)
        return copyAcrossDisks(file, target);
    return refusedByTrash(DiskWrite::failure(errno, target));
}

// The info file is written and synced, and its folder synced, before the file moves, so that a file in the
// trash has its info after a crash.
int describeInto(int descriptor, const juce::File& original, const juce::File& infoFile)
{
    int error = writeAndSync(descriptor, trashInfo(original));
    if (closeFile(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0)
        syncFolderAfter(infoFile.getParentDirectory(),
                        "the trash's info file \"" + infoFile.getFullPathName() + "\"");
    return error;
}

// The temporary copies that a copy killed before its rename left in files/: no info file names them.
void removeStaleCopies(const juce::File& files, const juce::File& info)
{
    removeStaleTemporaries(files, [&info](const juce::File& temporary)
                           { return !info.getChildFile(temporary.getFileName() + infoExtension).exists(); });
}
} // namespace

juce::File userTrashFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const juce::File base = dataHome != nullptr && juce::File::isAbsolutePath(dataHome)
                                ? juce::File(stringOfBytes(dataHome))
                                : juce::File("~/.local/share");
    return base.getChildFile("Trash");
}

TrashMove moveFileToTrash(const juce::File& file)
{
    if (!file.existsAsFile())
        return refusedByFolder(DiskWrite::failure(ENOENT, file));
    // A file that cannot leave its folder (a read-only disk) is refused before the trash is touched.
    if (::access(file.getParentDirectory().getFullPathName().toRawUTF8(), W_OK) != 0)
        return refusedByFolder(DiskWrite::failure(errno, file));
    const auto trash = userTrashFolder();
    const auto files = trash.getChildFile("files");
    const auto info = trash.getChildFile("info");
    for (const auto& folder : {files, info})
        if (const auto made = makeFolder(folder); !made)
            return refusedByTrash(made);
    removeStaleCopies(files, info);

    constexpr int lastAttempt = 999;
    for (int attempt = 1; attempt <= lastAttempt; ++attempt)
    {
        const auto name = candidateName(file, attempt);
        const auto target = files.getChildFile(name);
        if (target.exists())
            continue;
        const auto infoFile = info.getChildFile(name + infoExtension);
        const int descriptor = createNewFile(infoFile);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            return refusedByTrash(DiskWrite::failure(errno, infoFile));
        }
        const int describeError = describeInto(descriptor, file, infoFile);
        const auto moved = describeError != 0 ? refusedByTrash(DiskWrite::failure(describeError, infoFile))
                                              : moveInto(file, target);
        if (!moved)
            removeFile(infoFile);
        return moved;
    }
    return refusedByTrash(DiskWrite::alreadyThere(files.getChildFile(candidateName(file, lastAttempt))));
}

#endif

} // namespace orbel
