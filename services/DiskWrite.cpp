/*
 * Turns failed file system calls into DiskWrite results, each holding a problem, an error number
 * and the place concerned, and turns those results into sentences for the user. failure sorts an
 * errno into a problem; for ENOTDIR, EEXIST, EISDIR and ENXIO it looks at the disk to name the
 * path actually in the way. The other factories build one problem each. describe writes the
 * sentence, with the caller's what naming the target. In notAFile results the error field carries
 * the file type bits, not an errno.
 */
#include "services/DiskWrite.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace orbel
{
namespace
{
bool isFolder(const juce::File& path, bool& exists)
{
    struct stat info;
    // lstat tells whether anything is there at all; a link is then followed, so a dangling link
    // counts as not existing and a link to a folder counts as a folder.
    exists = ::lstat(path.getFullPathName().toRawUTF8(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode))
        exists = ::stat(path.getFullPathName().toRawUTF8(), &info) == 0;
    return exists && S_ISDIR(info.st_mode);
}

// The nearest of target and its parents that exists and is not a folder; target itself when none is found.
juce::File fileInTheWay(const juce::File& target)
{
    // Walks up toward the root, stopping when the parent is the path itself or the name becomes
    // empty.
    for (auto path = target; path.getFullPathName().isNotEmpty();)
    {
        bool exists = false;
        // For /a/b/c where /a/b is a regular file, /a/b/c does not exist, so the walk moves up and
        // returns /a/b.
        if (!isFolder(path, exists) && exists)
            return path;
        const auto parent = path.getParentDirectory();
        if (parent == path)
            break;
        path = parent;
    }
    return target;
}

// The type bits of what stands at path, links followed; 0 when nothing is there.
mode_t typeAt(const juce::File& path)
{
    struct stat info;
    // A failing stat, whatever its reason, also gives 0.
    return ::stat(path.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

juce::String nameOfType(int type)
{
    // The switch receives the type bits stored by notAFile; a type not listed here reads "no
    // file".
    switch (type)
    {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    default:
        return "no file";
    }
}

juce::String unreadableBecause(int error)
{
    // Both permission errors share one wording; any other error uses the system's text.
    if (error == EACCES || error == EPERM)
        return "no permission";
    return juce::String(std::strerror(error));
}
} // namespace

DiskWrite DiskWrite::failure(int error, const juce::File& target)
{
    switch (error)
    {
    case ENOSPC:
        return {Problem::noSpace, error, target.getFullPathName()};
    case EDQUOT:
        return {Problem::quotaFull, error, target.getFullPathName()};
    case EMFILE:
    case ENFILE:
        return {Problem::tooManyFiles, error, target.getFullPathName()};
    case EROFS:
        return {Problem::readOnly, error, target.getFullPathName()};
    case EACCES:
    case EPERM:
        return {Problem::noPermission, error, target.getFullPathName()};
    case ENOENT:
        return {Problem::folderGone, error, target.getFullPathName()};
    case ENOTDIR:
    case EEXIST:
    {
        const auto inTheWay = fileInTheWay(target);
        bool exists = false;
        // fileInTheWay gives back the target when it finds nothing, so the target is checked
        // again; only a real non-folder yields notAFolder, otherwise the result is other.
        if (!isFolder(inTheWay, exists) && exists)
            return {Problem::notAFolder, error, inTheWay.getFullPathName()};
        break;
    }
    case EISDIR:
    case ENXIO:
        // A result from notAFile that tests false is passed on unchanged; otherwise EISDIR and
        // ENXIO end as other.
        if (const auto inTheWay = notAFile(target); !inTheWay)
            return inTheWay;
        break;
    default:
        break;
    }
    return {Problem::other, error, target.getFullPathName()};
}

DiskWrite DiskWrite::notAFile(const juce::File& path)
{
    const auto type = typeAt(path);
    // Nothing there, or a regular file, gives a default-built result.
    if (type == 0 || type == S_IFREG)
        return {};
    // The type bits go into the error field, and describe reads them back through nameOfType.
    return {Problem::notAFile, (int)type, path.getFullPathName()};
}

DiskWrite DiskWrite::alreadyThere(const juce::File& file)
{
    return {Problem::alreadyThere, EEXIST, file.getFullPathName()};
}

DiskWrite DiskWrite::unreadable(int error, const juce::File& path)
{
    return {Problem::unreadable, error, path.getFullPathName()};
}

DiskWrite DiskWrite::readOnlyFile(const juce::File& path)
{
    return {Problem::readOnlyFile, EACCES, path.getFullPathName()};
}

juce::String describe(const DiskWrite& write, const juce::String& what)
{
    using Problem = DiskWrite::Problem;
    switch (write.problem)
    {
    case Problem::none:
        return {};
    case Problem::noSpace:
        return "no space is left on the disk of " + what;
    case Problem::quotaFull:
        return "the disk quota of the user is used up (" + what + ")";
    case Problem::readOnly:
        return what + " is on a read-only disk";
    case Problem::readOnlyFile:
        return "\"" + write.place + "\" is read-only";
    case Problem::tooManyFiles:
        // ENFILE is the system-wide limit and EMFILE the limit for this process.
        return write.error == ENFILE ? "too many files are open in the system"
                                     : "too many files are open in the host";
    case Problem::notAFolder:
        return "\"" + write.place + "\" is a file, not a folder";
    case Problem::notAFile:
        return "\"" + write.place + "\" is " + nameOfType(write.error) + ", not a file";
    case Problem::unreadable:
        return "\"" + write.place + "\" cannot be read (" + unreadableBecause(write.error) + ")";
    case Problem::folderGone:
        return what + " does not exist";
    case Problem::noPermission:
        return what + " is not writable";
    case Problem::unnamed:
        // For this problem the place holds the home folder's name instead of a path.
        return what + " cannot be named, since the home folder's name (" + write.place + ") is not UTF-8";
    case Problem::alreadyThere:
        return "\"" + write.place + "\" is there already";
    case Problem::other:
        break;
    }
    // other, and any problem the switch does not return for, ends with the system's text for the
    // error number.
    return what + " is not writable (" + juce::String(std::strerror(write.error)) + ")";
}

} // namespace orbel
