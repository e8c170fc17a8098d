#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace orbel
{

// The entries of a folder that are not folders themselves (as the framework's own search for files finds
// them), read without the framework's folder reading: that builds each name with a string constructor
// that writes past its buffer when the name is not UTF-8, and any user can put such a name on disk. A name
// that is not well-formed UTF-8 never becomes a file here; its bytes are handed back for the caller to
// report.
struct FolderFiles
{
    juce::Array<juce::File> files;
    std::vector<std::string> namesNotUtf8;
};

FolderFiles filesInFolder(const juce::File& folder);

} // namespace orbel
