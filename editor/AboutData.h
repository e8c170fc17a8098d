#pragma once

#include "editor/OpenOrTell.h"
#include "uikit/AboutInfo.h"

#include <functional>
#include <memory>

namespace marqen::ui
{
// The product's about record: names, logos, version, links, accent and the update and manual behaviours.
// Built afresh on every call; the editor adds its own check-for-updates function.
orbel::AboutInfo aboutInfo();

// A drawable of the named logo from the asset store (its best picture for a 3x display), or null.
std::unique_ptr<juce::Drawable> loadDrawable(const char* assetName);

// The maker's logo from its embedded SVG, or null.
std::unique_ptr<juce::Drawable> makerLogoDrawable();

// Opens the installed user manual with the desktop's viewer, or else the manual page in the browser. When
// nothing opened, tell (when given) has the page's address, and any installed manual's path, to open by
// hand.
void openManual(Tell tell = {});

juce::URL manualPage();

// Where an installed manual may lie, in the order they are tried: under the user's Documents, then under
// the system's documentation folder (/usr/share/doc on Linux, the programs folder elsewhere).
juce::Array<juce::File> manualLocations();

// Opens a file and later calls the function it is given with whether the file opened.
using OpenManualFile = std::function<void(const juce::File&, std::function<void(bool opened)>)>;

// Tries each location that is a file, in order, with openFile, moving on when it reports a failure; when
// none opens, openPage(manualPage()).
void openManualFrom(const juce::Array<juce::File>& locations, OpenManualFile openFile,
                    std::function<void(const juce::URL&)> openPage);
} // namespace marqen::ui
