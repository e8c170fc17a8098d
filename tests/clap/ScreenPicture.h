#pragma once

// Screenshots of an area of the screen, taken with ImageMagick's import and kept in the render folder, read
// back as 8-bit RGB.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<std::uint8_t, 3> at(int x, int y) const
    {
        const auto* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
};

inline Picture screenshotOf(const std::string& name, int x, int y, int width, int height)
{
    std::filesystem::create_directories(SOLK_RENDER_DIR);
    const std::string file = SOLK_RENDER_DIR "/" + name + ".png";
    const std::string area = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                             "+" + std::to_string(y);
    Picture picture;
    if (std::system(("import -window root -crop " + area + " " + file).c_str()) != 0)
        return picture;
    FILE* output = ::popen(("convert '" + file + "' -depth 8 rgb:-").c_str(), "r");
    if (output == nullptr)
        return picture;
    picture.rgb.resize(3u * width * height);
    const auto read = std::fread(picture.rgb.data(), 1, picture.rgb.size(), output);
    ::pclose(output);
    if (read == picture.rgb.size())
    {
        picture.width = width;
        picture.height = height;
    }
    return picture;
}

// Whether the editor whose top left corner is at (x, y) on the screen has painted the left of its top bar
// over a black host window, at any of its sizes.
inline bool topBarPainted(const std::string& name, int x, int y)
{
    const auto picture = screenshotOf(name, x + 20, y + 6, 150, 20);
    long sum = 0;
    for (const auto value : picture.rgb)
        sum += value;
    return !picture.rgb.empty() && sum > static_cast<long>(picture.rgb.size()) * 12;
}

// Rows and columns in which no pixel is the editor's: each is black or the host window's own colour.
inline std::string unpaintedLines(const Picture& picture, std::array<std::uint8_t, 3> hostColour)
{
    const auto unpainted = [&](int x, int y)
    {
        const auto pixel = picture.at(x, y);
        return pixel == hostColour || pixel == std::array<std::uint8_t, 3>{0, 0, 0};
    };
    std::string found;
    for (int y = 0; y < picture.height; ++y)
    {
        bool all = true;
        for (int x = 0; x < picture.width && all; ++x)
            all = unpainted(x, y);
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
