#pragma once

// Pictures of an area of the screen as the X server has it now, read on a connection of their own (quick
// enough to look again and again while a step's effect is awaited), as 8-bit RGB; kept in the render folder
// for a look when a test names them. Plain C++, no X types here: Xlib's macros would break other headers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<std::uint8_t, 3> at(int x, int y) const
    {
        const auto* p = &rgb[3 * static_cast<std::size_t>(y * width + x)];
        return {p[0], p[1], p[2]};
    }
    bool empty() const { return width == 0; }
};

// The area of the screen; an empty picture when it does not lie wholly on the screen.
Picture screenPicture(int x, int y, int width, int height);

// Writes the picture to the render folder as NAME.png; whether it was written.
bool keepForALook(const Picture& picture, const std::string& name);

// The area of the screen, kept in the render folder as NAME.png.
inline Picture screenshotOf(const std::string& name, int x, int y, int width, int height)
{
    auto picture = screenPicture(x, y, width, height);
    if (!keepForALook(picture, name))
        return {};
    return picture;
}

// How many pixels of the area within the picture are within the tolerance of the colour in every channel.
int pixelsNear(const Picture& picture, int x, int y, int width, int height,
               std::array<std::uint8_t, 3> colour, int tolerance);

// Whether two pictures of one area differ by more than a text box's caret blinking: pixels that differ by
// more than a few steps, spread wider than a caret.
bool differBeyondACaret(const Picture& a, const Picture& b);

// Rows and columns in which no pixel is an editor's: each is black or the host window's own colour.
std::string unpaintedLines(const Picture& picture, std::array<std::uint8_t, 3> hostColour);
