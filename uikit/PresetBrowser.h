#pragma once

#include "uikit/PresetBrowserBase.h"

namespace orbel
{
// The kit's preset browser: a title line of its own, one column of category chips and taller rows. One
// click selects a row, a double click loads it, and loading never closes the browser: only Escape asks the
// owner to close it.
class PresetBrowser : public PresetBrowserBase
{
  public:
    explicit PresetBrowser(Callbacks browserCallbacks);

    void mouseDoubleClick(const juce::MouseEvent&) override;

    static const PresetBrowserLayout& roomyLayout();
};
} // namespace orbel
