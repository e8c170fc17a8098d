#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "uikit/WindowKeyboard.h"

namespace orbel::windowkeyboard
{
namespace
{
// The window's ancestor that is a child of the root window: the window manager's frame around the host's
// window, or the host's window itself. Zero when the window is gone.
::Window outermostWindowOf(::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x11->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x11->xFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

bool isViewable(::Display* display, ::Window window)
{
    XWindowAttributes attributes{};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

::Window windowOf(juce::ComponentPeer& peer)
{
    return (::Window)(juce::pointer_sized_uint)peer.getNativeHandle();
}
} // namespace

bool isOnScreen(juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return display != nullptr && windowOf(peer) != 0 && isViewable(display, windowOf(peer));
}

Place whereIsKeyboard(juce::ComponentPeer& peer)
{
    if (!isOnScreen(peer))
        return Place::offScreen;
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system->getDisplay();
    const auto window = windowOf(peer);
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focus = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revertTo);
    if (focus == None || focus == PointerRoot)
        return Place::elsewhere;
    if (system->isParentWindowOf(window, focus))
        return Place::thisWindow;
    const auto outermost = outermostWindowOf(display, window);
    return outermost != 0 && outermost != window && outermostWindowOf(display, focus) == outermost
               ? Place::hostWindow
               : Place::elsewhere;
}

void takeKeyboard(juce::ComponentPeer& peer)
{
    peer.grabFocus();
}
} // namespace orbel::windowkeyboard
