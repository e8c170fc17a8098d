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
