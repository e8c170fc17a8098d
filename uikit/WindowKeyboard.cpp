#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "uikit/WindowKeyboard.h"
#include "uikit/XWindowTree.h"

#include <algorithm>
#include <vector>

namespace orbel::windowkeyboard
{
namespace
{
using xwindowtree::ancestorsOf;
using xwindowtree::contains;
using xwindowtree::windowOf;

bool attributesOf(::Display* display, ::Window window, XWindowAttributes& attributes)
{
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) != 0;
}

// A window that shows nothing and only receives the keys of the window around
// it, as GTK makes one in each of its top-level windows.
bool isFocusProxy(::Display* display, ::Window window)
{
    XWindowAttributes attributes{};
    return attributesOf(display, window, attributes) &&
           (attributes.c_class == InputOnly || (attributes.width <= 1 && attributes.height <= 1));
}

::Window inputFocus(::Display* display)
{
    ::Window focus = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revertTo);
    return focus == PointerRoot ? None : focus;
}

Place placeOf(::Display* display, ::Window window, ::Window focus)
{
    if (focus == None)
        return Place::elsewhere;
    const auto aroundFocus = ancestorsOf(display, focus);
    if (focus == window || contains(aroundFocus, window))
        return Place::thisWindow;
    const auto aroundThis = ancestorsOf(display, window);
    if (contains(aroundThis, focus))
        return Place::hostWindow;
    const bool sameTopLevel =
        !aroundThis.empty() && !aroundFocus.empty() && aroundFocus.back() == aroundThis.back();
    if (!sameTopLevel)
        return Place::elsewhere;
    return contains(aroundThis, aroundFocus.front()) && isFocusProxy(display, focus) ? Place::hostWindow
                                                                                     : Place::beside;
}
} // namespace

bool isOnScreen(juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem->getDisplay() != nullptr && windowOf(peer) != 0 &&
           windowSystem->isViewable(windowOf(peer));
}

Place whereIsKeyboard(juce::ComponentPeer& peer)
{
    if (!isOnScreen(peer))
        return Place::offScreen;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return placeOf(display, windowOf(peer), inputFocus(display));
}

bool hasPointer(juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XWindowAttributes attributes{};
    return display != nullptr && attributesOf(display, windowOf(peer), attributes) &&
           juce::X11Symbols::getInstance()->xQueryPointer(display, windowOf(peer), &root, &child, &rootX,
                                                          &rootY, &x, &y, &buttons) != 0 &&
           x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
}

void takeKeyboard(juce::ComponentPeer& peer)
{
    peer.grabFocus();
    // The framework hands the focus back only on the FocusIn that follows, and some fields close when they
    // hear that they lost it.
    auto* last = peer.getLastFocusedSubcomponent();
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr && last != &peer.getComponent() &&
        peer.isFocused())
        last->grabKeyboardFocus();
}
} // namespace orbel::windowkeyboard
