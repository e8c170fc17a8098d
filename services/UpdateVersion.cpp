/*
 * Orders two dot-separated version texts by comparing their parts numerically, one at a time.
 */
#include "services/UpdateVersion.h"

namespace orbel::online
{

namespace
{
juce::StringArray versionParts(const juce::String& version)
{
    const auto trimmed = version.trim();
    if (trimmed.isEmpty())
        return {};

    return juce::StringArray::fromTokens(trimmed, ".", {});
}
} // namespace

int compareVersions(const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts(a);
    const auto partsB = versionParts(b);

    for (int i = 0; i < juce::jmax(partsA.size(), partsB.size()); ++i)
    {
        // An index past the end gives an empty string and so 0, making "1.2" and "1.2.0" equal.
        // getIntValue reads "3b" as 3.
        const auto x = partsA[i].getIntValue();
        const auto y = partsB[i].getIntValue();

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

} // namespace orbel::online
