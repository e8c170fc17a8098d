#pragma once

#include <algorithm>
#include <string>
#include <vector>

// XML texts that a hostile preset pack, a damaged project or a tampered file may hold, each under a path's
// size cap. Most are built to slip past a checker whose idea of where a comment, a processing instruction
// or a quoted value ends differs from a recursive parser's, which then nests once per element.
// Plain C++: the CLAP test host has no framework.
namespace hostilexml
{
struct HostileText
{
    std::string what;
    std::string text;
};

inline std::string repeated(const std::string& piece, std::size_t times)
{
    std::string result;
    result.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += piece;
    return result;
}

// How many pieces of pieceBytes fit beside some framing under maxBytes, at most limit.
inline std::size_t fitting(std::size_t limit, std::size_t pieceBytes, std::size_t maxBytes)
{
    constexpr std::size_t framingBytes = 256;
    return std::min(limit, (maxBytes - framingBytes) / pieceBytes);
}

// Every text has root as its root element's name and is at most maxBytes long.
inline std::vector<HostileText> hostileXmlTexts(const std::string& root, std::size_t maxBytes)
{
    const std::string open = "<" + root, close = "</" + root + ">";
    const auto hidden = fitting(100000, 3, maxBytes);
    const auto plain = fitting(100000, 7, maxBytes);
    const auto inTag = fitting(40000, 3, maxBytes);
    return {
        // Inside a tag, a recursive parser skips a comment where a checker sees a quoted value begin.
        {"a comment inside the root tag, then " + std::to_string(inTag) + " elements",
         open + " <!-- x=\"--> >" + repeated("<a>", inTag) + "\" >" + close},
        {"a processing instruction inside the root tag, then " + std::to_string(inTag) + " elements",
         open + " <?x x=\"?> >" + repeated("<a>", inTag) + "\" >" + close},
        // "<!-->" ends where it starts for a checker; a parser reads on to the next "-->".
        {"an overlapping comment, then " + std::to_string(hidden) + " elements in a quoted value",
         open + "><!--><b x=\"-->" + repeated("<a>", hidden) + "\"/>" + close},
        {"an overlapping processing instruction, then " + std::to_string(hidden) +
             " elements in a quoted value",
         open + "><?><b x=\"?>" + repeated("<a>", hidden) + "\"/>" + close},
        {std::to_string(plain) + " plainly nested elements",
         open + ">" + repeated("<a>", plain) + repeated("</a>", plain) + close},
        {"a document type", "<!DOCTYPE " + root + " [<!ENTITY e \"1\">]>" + open + " a=\"&e;\"/>"},
        // Entity names are case-sensitive: only amp, lt, gt, quot and apos need no declaration.
        {"an unknown entity", open + " presetName=\"&AMP;\"/>"},
        // An overlong "/" and half a surrogate pair: a lenient decoder makes characters of them.
        {"invalid UTF-8", open + " presetName=\"\xC0\xAF\xED\xA0\x80\"/>"},
    };
}
} // namespace hostilexml
