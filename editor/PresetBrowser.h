#pragma once

#include "uikit/PresetBrowserBase.h"

namespace solk::ui
{
// The product's preset browser, shown in a glass overlay at 1230 x 403: chips in two columns, seven rows
// in view. One click on a row loads the preset and asks the owner to close the list.
class PresetBrowser : public orbel::PresetBrowserBase
{
  public:
    explicit PresetBrowser(Callbacks browserCallbacks);

    static const orbel::PresetBrowserLayout& compactLayout();
};
} // namespace solk::ui
