#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace orbel
{

// The entries of a folder that are not folders themselves (as the framework's own search for files finds
// them). A name that is not well-formed UTF-8 never becomes a file here: the framework's text of it holds
// U+FFFD in place of the bytes, so the file it would name is not the one on disk. Its bytes are handed back
// for the caller to report.
struct FolderFiles
{
    juce::Array<juce::File> files;
    std::vector<std::string> namesNotUtf8;
};

FolderFiles filesInFolder(const juce::File& folder);

} // namespace orbel
