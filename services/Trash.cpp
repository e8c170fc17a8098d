#include "services/Trash.h"

#include "services/FileNameBytes.h"

#if !JUCE_WINDOWS
#include <cerrno>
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

bool moveFileToTrash(const juce::File& file)
{
    return file.existsAsFile() && file.moveToTrash();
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
    return ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

const juce::String infoExtension(".trashinfo");

// The name under files/ whose info file name still fits a file name: a long name loses the end of its stem.
juce::String candidateName(const juce::File& file, int attempt)
{
    const auto tail = (attempt == 1 ? juce::String() : "." + juce::String(attempt)) + file.getFileExtension();
    const auto room = maxFileNameBytes - infoExtension.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8();
    return cutToUtf8Bytes(file.getFileNameWithoutExtension(), room) + tail;
}

bool writeAll(int descriptor, const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    const auto size = (ssize_t)text.getNumBytesAsUTF8();
    return ::write(descriptor, data, (size_t)size) == size;
}
} // namespace

juce::File userTrashFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const juce::File base = dataHome != nullptr && juce::File::isAbsolutePath(dataHome)
                                ? juce::File(dataHome)
                                : juce::File("~/.local/share");
    return base.getChildFile("Trash");
}

bool moveFileToTrash(const juce::File& file)
{
    if (!file.existsAsFile())
        return false;
    const auto trash = userTrashFolder();
    const auto files = trash.getChildFile("files");
    const auto info = trash.getChildFile("info");
    if (!files.createDirectory() || !info.createDirectory())
        return false;

    for (int attempt = 1; attempt < 1000; ++attempt)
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
            return false;
        }
        const bool described = writeAll(descriptor, trashInfo(file));
        ::close(descriptor);

        const bool moved = described && (std::rename(file.getFullPathName().toRawUTF8(),
                                                     target.getFullPathName().toRawUTF8()) == 0 ||
                                         (errno == EXDEV && file.moveFileTo(target)));
        if (!moved)
            infoFile.deleteFile();
        return moved;
    }
    return false;
}

#endif

} // namespace orbel
