/*
 * Finds the user's home and data folders whose bytes are not UTF-8 and reports any path inside one
 * as unnamed. foldersNotUtf8 pairs the framework's text for each such folder with its raw bytes.
 * whyUnnamed then matches a path against that text and reports the raw bytes through escaped.
 */
#include "services/UnnamedFolders.h"

#include "services/Utf8Bytes.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orbel
{
namespace
{
struct FolderNotUtf8
{
    juce::File asNamed;
    std::string bytes;
};

// $HOME wins even when it is set but empty. An empty result is later skipped as if no folder were
// known.
std::string homeFolderBytes()
{
    if (const char* home = std::getenv("HOME"))
        return home;
    if (const auto* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

std::vector<FolderNotUtf8> foldersNotUtf8()
{
    std::vector<FolderNotUtf8> found;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is skipped, so an unset $XDG_DATA_HOME can never match a path.
    for (const auto& bytes : {homeFolderBytes(), std::string(dataHome != nullptr ? dataHome : "")})
        if (!bytes.empty() && bytes[0] == '/' && !isWellFormedUtf8(bytes))
            found.push_back({juce::File(stringOfBytes(bytes)), bytes});
    return found;
}

juce::String escaped(std::string_view bytes)
{
    juce::String text;
    while (!bytes.empty())
    {
        const auto character = firstUtf8Character(bytes);
        if (character.character)
            text += juce::String::charToString(*character.character);
        else
            text += "\\x" + juce::String::toHexString((int)(unsigned char)bytes[0]).paddedLeft('0', 2);
        // An undecodable byte has length 1, so each bad byte gives its own \xNN and the loop
        // always advances: the bytes 'a', 0xff give "a\xff".
        bytes.remove_prefix(character.length);
    }
    return text;
}
} // namespace

DiskWrite whyUnnamed(const juce::File& path)
{
    for (const auto& folder : foldersNotUtf8())
        if (path == folder.asNamed || path.isAChildOf(folder.asNamed))
            return {DiskWrite::Problem::unnamed, 0, escaped(folder.bytes)};
    return {};
}

} // namespace orbel
