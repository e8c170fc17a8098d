/*
 * Reads an area of the X root window into an 8-bit RGB Picture, saves a picture as a PNG by piping
 * its bytes into the convert command, and measures pictures: pixels near a colour, whether two
 * shots differ across more than a caret's width of columns, and which whole rows or columns are
 * only host colour or black. The display connection is opened on first use and kept for the life
 * of the process, and each channel is rescaled from the visual's mask to 0–255.
 */
#include "ScreenPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
Display* ownConnection()
{
    // Opened once; if the open fails it stays null and every later shot is an empty picture.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// Counts the zero bits below the mask's lowest set bit, e.g. 0xff00 gives 8; a zero mask gives 0.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

Picture screenPicture(int x, int y, int width, int height)
{
    Display* display = ownConnection();
    if (display == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0)
        return {};
    const int screen = DefaultScreen(display);
    // A request for an area beyond the screen is an X error, which fails the test hosts.
    if (x + width > DisplayWidth(display, screen) || y + height > DisplayHeight(display, screen))
        return {};
    XImage* image = XGetImage(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(3u * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    int shifts[3], maxima[3];
    for (int c = 0; c < 3; ++c)
    {
        shifts[c] = shiftOf(masks[c]);
        // The channel's largest raw value, e.g. a 5-bit red mask 0xf800 gives shift 11 and maximum
        // 31, so raw 31 becomes 255 and raw 16 becomes 16*255/31 = 131.
        maxima[c] = static_cast<int>(masks[c] >> shifts[c]);
    }
    auto* out = picture.rgb.data();
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            for (int c = 0; c < 3; ++c)
                *out++ =
                    static_cast<std::uint8_t>(maxima[c] == 0 ? 0
                                                             : ((pixel & masks[c]) >> shifts[c]) * 255 /
                                                                   static_cast<unsigned long>(maxima[c]));
        }
    XDestroyImage(image);
    return picture;
}

bool keepForALook(const Picture& picture, const std::string& name)
{
    if (picture.empty())
        return false;
    std::filesystem::create_directories(SOLK_RENDER_DIR);
    const std::string file = SOLK_RENDER_DIR "/" + name + ".png";
    // convert reads width×height triplets of 8-bit RGB from standard input and writes the file
    // named last.
    const std::string command = "convert -size " + std::to_string(picture.width) + "x" +
                                std::to_string(picture.height) + " -depth 8 rgb:- '" + file + "'";
    FILE* input = ::popen(command.c_str(), "w");
    if (input == nullptr)
        return false;
    const bool written = std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), input) == picture.rgb.size();
    // pclose runs even after a short write so the child is waited for; true only when every byte
    // went out and the command exited with 0.
    return ::pclose(input) == 0 && written;
}

int pixelsNear(const Picture& picture, int x, int y, int width, int height,
               std::array<std::uint8_t, 3> colour, int tolerance)
{
    int count = 0;
    // The area is clipped to the picture, so an area wholly outside it, or an empty picture,
    // counts 0.
    for (int row = std::max(0, y); row < std::min(picture.height, y + height); ++row)
        for (int column = std::max(0, x); column < std::min(picture.width, x + width); ++column)
        {
            const auto pixel = picture.at(column, row);
            bool near = true;
            for (std::size_t c = 0; c < 3; ++c)
                near = near && std::abs(pixel[c] - colour[c]) <= tolerance;
            count += near ? 1 : 0;
        }
    return count;
}

bool differBeyondACaret(const Picture& a, const Picture& b)
{
    // Pictures of different sizes always count as differing.
    if (a.width != b.width || a.height != b.height)
        return true;
    constexpr int steps = 8, caretWidth = 3;
    // Only the columns of differing pixels are kept; with none, right - left + 1 is -width and the
    // result is false. Differences in columns 10 to 12 span 3 and pass as a caret, 10 to 13 span 4
    // and do not.
    int left = a.width, right = -1;
    for (int row = 0; row < a.height; ++row)
        for (int column = 0; column < a.width; ++column)
        {
            const auto p = a.at(column, row), q = b.at(column, row);
            if (std::abs(p[0] - q[0]) > steps || std::abs(p[1] - q[1]) > steps ||
                std::abs(p[2] - q[2]) > steps)
            {
                left = std::min(left, column);
                right = std::max(right, column);
            }
        }
    return right - left + 1 > caretWidth;
}

std::string unpaintedLines(const Picture& picture, std::array<std::uint8_t, 3> hostColour)
{
    const auto unpainted = [&](int x, int y)
    {
        const auto pixel = picture.at(x, y);
        // Black counts as unpainted as well as the host's colour.
        return pixel == hostColour || pixel == std::array<std::uint8_t, 3>{0, 0, 0};
    };
    std::string found;
    for (int y = 0; y < picture.height; ++y)
    {
        bool all = true;
        for (int x = 0; x < picture.width && all; ++x)
            all = unpainted(x, y);
        // Rows come first, then columns, each followed by a space, e.g. "row 0 column 5 "; empty
        // when every line has a painted pixel.
        found += all ? "row " + std::to_string(y) + " " : "";
    }
    for (int x = 0; x < picture.width; ++x)
    {
        bool all = true;
        for (int y = 0; y < picture.height && all; ++y)
            all = unpainted(x, y);
        found += all ? "column " + std::to_string(x) + " " : "";
    }
    return found;
}
