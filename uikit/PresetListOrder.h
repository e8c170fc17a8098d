#pragma once

#include "uikit/PresetBrowserRecords.h"

namespace orbel
{
// Orders rows by their place in the quick-start list; rows with equal places keep their incoming order.
void sortByQuickStartIndex(std::vector<PresetBrowser::Item>& rows);
} // namespace orbel
