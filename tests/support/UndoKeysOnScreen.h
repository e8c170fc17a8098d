#pragma once

// The top bar's undo and redo keys as the screen shows them: a key that has something to do draws its arrow
// in the bar's warm silver, a key with nothing to do draws it faded. Plain C++ for both test hosts.

#include "ScreenPicture.h"

#include <cstdlib>
#include <string>

namespace undokeys
{
// Both keys at the editor's design size, from its top left corner: the undo key, then the redo key.
constexpr int kLeft = 588, kTop = 8, kWidth = 62, kHeight = 24, kRedoOffset = 34, kKeyWidth = 28;

struct Lit
{
    bool undo = false, redo = false;
    bool operator==(const Lit& other) const { return undo == other.undo && redo == other.redo; }
};

inline std::string describe(const Lit& lit)
{
    return std::string("undo ") + (lit.undo ? "lit" : "faded") + ", redo " + (lit.redo ? "lit" : "faded");
}

// Pixels of one key near the warm silver (0xe6ac92) that a key with something to do draws its arrow in.
inline int silverPixels(const Picture& picture, int keyLeft)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = keyLeft; x < keyLeft + kKeyWidth && x < picture.width; ++x)
        {
            const auto pixel = picture.at(x, y);
            if (std::abs(pixel[0] - 0xe6) <= 48 && std::abs(pixel[1] - 0xac) <= 48 &&
                std::abs(pixel[2] - 0x92) <= 48)
                ++count;
        }
    return count;
}

// The keys of the editor whose top left corner is at (x, y) on the screen, shot under that name.
inline Lit onScreen(const std::string& name, int x, int y)
{
    const auto picture = screenshotOf(name, x + kLeft, y + kTop, kWidth, kHeight);
    const int undo = silverPixels(picture, 0), redo = silverPixels(picture, kRedoOffset);
    // A lit arrow has about twenty such pixels at 100 %; a faded one has none.
    return {undo >= 6, redo >= 6};
}
} // namespace undokeys
