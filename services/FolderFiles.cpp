#include "services/FolderFiles.h"

#include "services/Utf8Bytes.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace orbel
{
namespace
{
bool isDotOrDotDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Follows a link, as the framework's search does: a link to a folder is a folder.
bool isFolderAt(int folderDescriptor, const char* name)
{
    struct stat status;
    return ::fstatat(folderDescriptor, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}
} // namespace

FolderFiles filesInFolder(const juce::File& folder)
{
    FolderFiles found;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.getFullPathName().toRawUTF8()),
                                                      ::closedir);
    if (listing == nullptr)
        return found;

    while (const auto* entry = ::readdir(listing.get()))
    {
        const char* name = entry->d_name;
        if (isDotOrDotDot(name) || isFolderAt(::dirfd(listing.get()), name))
            continue;
        const std::string_view bytes{name, std::strlen(name)};
        // Joined as the framework joins them: a child's name is never read as a path of its own ("~x").
        if (isWellFormedUtf8(bytes))
            found.files.add(juce::File::createFileWithoutCheckingPath(folder.getFullPathName() + "/" +
                                                                      stringOfBytes(bytes)));
        else
            found.namesNotUtf8.emplace_back(bytes);
    }
    return found;
}

} // namespace orbel
