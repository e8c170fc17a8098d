// Walks the X window tree for the framework's peers. It turns a peer's native handle into its X
// window, lists a window's ancestors up to the child of the root, and tells whether an X window is
// one of this module's peers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/XWindowTree.h"

#include <algorithm>

namespace orbel::xwindowtree
{
::Window windowOf(juce::ComponentPeer& peer)
{
    return (::Window)(juce::pointer_sized_uint)peer.getNativeHandle();
}

std::vector<::Window> ancestorsOf(::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    std::vector<::Window> ancestors;
    // At most 64 levels are climbed; a deeper chain yields an empty vector, just as a failed query
    // does.
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        // A failed query means the window is gone, so nothing is returned rather than a partial
        // chain.
        if (x11->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            x11->xFree(children);
        // The root itself is never listed, so a window that sits straight under the root gives an
        // empty vector.
        if (parent == root || parent == 0)
            return ancestors;
        ancestors.push_back(parent);
        window = parent;
    }
    return {};
}

bool contains(const std::vector<::Window>& windows, ::Window window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool isFrameworksOwn(::Window window)
{
    // Compares the window id against every peer the framework has in this module.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (windowOf(*juce::ComponentPeer::getPeer(i)) == window)
            return true;
    return false;
}
} // namespace orbel::xwindowtree
