/*
 * Builds the key that names a preset in selection and favourites: a kind prefix plus the name.
 */
#include "uikit/PresetBrowserRecords.h"

namespace orbel
{
juce::String presetKey(const PresetBrowserItem& row)
{
    return (row.kind == 0 ? "F:" : "U:") + row.name;
}
} // namespace orbel
