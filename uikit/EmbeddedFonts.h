#pragma once

#include <cstddef>

// The seven Barlow font files carried inside the program as named binary resources.
namespace orbel::fonts
{
// Bytes of the resource whose name hashes like resourceName (size in numBytes), or null and 0.
const char* getFontResource(const char* resourceName, int& numBytes);

// File name of the resource named exactly resourceName, or null.
const char* getFontOriginalFilename(const char* resourceName);

// The resource names and their file names, in list order.
constexpr std::size_t resourceCount = 7;
const char* const* resourceNames();
const char* const* fileNames();
} // namespace orbel::fonts
