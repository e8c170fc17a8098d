#pragma once

// Where the dialogs that open in windows of their own come on the screen: managed by the window manager
// (in a frame of its own, with _NET_FRAME_EXTENTS set) and centred over the editor. xwininfo and xprop ask
// the X server, as a user's tools would; plain C++ for both test hosts.

#include "DialogFlows.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace editorflows
{
struct WindowPlace
{
    bool framed = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// The number after a label in xwininfo's report ("Absolute upper-left X:  140"); 0 when missing.
inline int numberAfter(const std::string& text, const std::string& label)
{
    const auto at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

inline WindowPlace placeOf(unsigned long window)
{
    const auto id = std::to_string(window);
    const auto info = outputOf("xwininfo -id " + id + " 2>/dev/null");
    const auto tree = outputOf("xwininfo -children -id " + id + " 2>/dev/null");
    const auto extents = outputOf("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
    const auto parentAt = tree.find("Parent window id:");
    const auto parentLine = parentAt == std::string::npos
                                ? std::string()
                                : tree.substr(parentAt, tree.find('\n', parentAt) - parentAt);
    WindowPlace place;
    place.framed = !parentLine.empty() && parentLine.find("(the root window)") == std::string::npos &&
                   extents.find(" = ") != std::string::npos;
    place.x = numberAfter(info, "Absolute upper-left X:");
    place.y = numberAfter(info, "Absolute upper-left Y:");
    place.width = numberAfter(info, "Width:");
    place.height = numberAfter(info, "Height:");
    return place;
}

// The last visible window of that name; 0 when there is none.
inline unsigned long visibleWindowNamed(const std::string& name)
{
    std::istringstream found(outputOf(visibleWindowsNamed(name) + " 2>/dev/null"));
    unsigned long window = 0;
    for (unsigned long id = 0; found >> id;)
        window = id;
    return window;
}

// Whether the dialog of that title is on screen, framed, with its centre in the middle half of the editor's
// width and height; waits for it, bounded. What was seen goes to the failure's text.
inline testing::AssertionResult opensFramedOverTheEditor(const std::string& title, const Driver& driver)
{
    const int centreX = driver.at.origin.x + editorSize.x / 2,
              centreY = driver.at.origin.y + editorSize.y / 2;
    unsigned long dialog = 0;
    WindowPlace place;
    const auto framedOver = [&]
    {
        dialog = visibleWindowNamed(title);
        if (dialog == 0)
            return false;
        place = placeOf(dialog);
        return place.framed && std::abs(place.x + place.width / 2 - centreX) <= editorSize.x / 4 &&
               std::abs(place.y + place.height / 2 - centreY) <= editorSize.y / 4;
    };
    const auto placed = waiting::waitFor(title + " framed over the editor", framedOver, driver.runFor,
                                         waiting::defaultBound, 100);
    if (placed || dialog == 0)
        return placed;
    return testing::AssertionFailure()
           << title << (place.framed ? " framed" : " not framed") << " at " << place.x << "," << place.y
           << " " << place.width << "x" << place.height << "; the editor at " << driver.at.origin.x << ","
           << driver.at.origin.y;
}

// Opens the dialog with the steps, checks where it came and closes it with Escape, as many times as asked;
// how many of those times it came framed over the editor.
inline int framedOverTheEditor(const std::string& title, const std::vector<Step>& opening,
                               const Driver& driver, int tries)
{
    int placed = 0;
    auto onScreen = driver;
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        takeSteps(opening + std::vector<Step>{windowShown(title.c_str())}, onScreen);
        const auto result = opensFramedOverTheEditor(title, onScreen);
        EXPECT_TRUE(result) << "try " << attempt + 1;
        placed += result ? 1 : 0;
        takeSteps({keys("Escape"), windowClosed(title.c_str())}, onScreen);
    }
    return placed;
}

} // namespace editorflows
