#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/SolkPanel.h"

// Temporary: the about data without logos, until the real one is in the tree.
#if __has_include("editor/AboutData.h")
#include "editor/AboutData.h"
#else
#include "uikit/AboutInfo.h"
namespace marqen::ui
{
inline std::unique_ptr<juce::Drawable> loadDrawable(const char*)
{
    return nullptr;
}
inline orbel::AboutInfo aboutInfo()
{
    orbel::AboutInfo info;
    info.productName = "SOLK";
    return info;
}
} // namespace marqen::ui
#endif
