#pragma once

#include "services/DiskWrite.h"

namespace orbel
{

// The user's folders reach the program as bytes: the home folder as $HOME (else the password database's
// entry), the data folder as $XDG_DATA_HOME. The framework makes text of them, and where those bytes are not
// UTF-8 the text holds U+FFFD: the path it names is another one, which is not the user's and must never be
// made or written.
//
// A path inside such a folder, as the framework names it, gives unnamed, with the folder's bytes as its
// place (each byte that is not UTF-8 written as \xNN); any other path gives none.
DiskWrite whyUnnamed(const juce::File& path);

inline bool canBeNamed(const juce::File& path)
{
    return whyUnnamed(path).done();
}

} // namespace orbel
