#include "uikit/PresetListOrder.h"

#include <algorithm>

namespace orbel
{
void sortByQuickStartIndex(std::vector<PresetBrowser::Item>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PresetBrowser::Item& a, const PresetBrowser::Item& b)
                     { return a.quickStartIndex < b.quickStartIndex; });
}
} // namespace orbel
