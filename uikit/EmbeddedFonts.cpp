/*
 * Thin wrappers over the generated SolkFontData tables that hand out each font's bytes, its file
 * name and the two parallel name lists.
 */
#include "uikit/EmbeddedFonts.h"

#include <SolkFontData.h>

namespace orbel::fonts
{
// Breaks the build when the generated list and resourceCount disagree, so index i below
// resourceCount is valid in both lists.
static_assert(SolkFontData::namedResourceListSize == static_cast<int>(resourceCount));

const char* getFontResource(const char* resourceName, int& numBytes)
{
    return SolkFontData::getNamedResource(resourceName, numBytes);
}

const char* getFontOriginalFilename(const char* resourceName)
{
    // The generated lookup hands the name straight to strcmp.
    if (resourceName == nullptr)
        return nullptr;
    return SolkFontData::getNamedResourceOriginalFilename(resourceName);
}

const char* const* resourceNames()
{
    return SolkFontData::namedResourceList;
}

const char* const* fileNames()
{
    return SolkFontData::originalFilenames;
}
} // namespace orbel::fonts
