#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "uikit/WindowKeyboard.h"
#include "uikit/XWindowTree.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace orbel::windowkeyboard
{
namespace
{
using xwindowtree::ancestorsOf;
using xwindowtree::contains;
using xwindowtree::isFrameworksOwn;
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

// A property of 32-bit items (a CARDINAL or a WINDOW): its first item.
std::optional<unsigned long> firstItemOf(::Display* display, ::Window window, Atom property, Atom type)
{
    const juce::XWindowSystemUtilities::GetXProperty read(display, window, property, 0, 1, false, type);
    if (!read.success || read.actualType != type || read.actualFormat != 32 || read.numItems < 1)
        return std::nullopt;
    return *reinterpret_cast<const unsigned long*>(read.data);
}

std::optional<std::string> textOf(::Display* display, ::Window window, Atom property)
{
    const juce::XWindowSystemUtilities::GetXProperty read(display, window, property, 0, 256, false,
                                                          AnyPropertyType);
    if (!read.success || read.actualFormat != 8)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(read.data), read.numItems);
}

std::string thisMachine()
{
    char name[256]{};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// Whether the window's program says it is this process, as toolkits do on their top-level windows (the
// process id, and the machine's name where they give it); nothing when it says nothing.
std::optional<bool> isOfThisProcess(::Display* display, ::Window window)
{
    const auto pidAtom = juce::XWindowSystem::getInstance()->getAtoms().pid;
    const auto pid = firstItemOf(display, window, pidAtom, XA_CARDINAL);
    if (!pid)
        return std::nullopt;
    if (*pid != static_cast<unsigned long>(getpid()))
        return false;
    const auto machine = textOf(display, window, XA_WM_CLIENT_MACHINE);
    return !machine || *machine == thisMachine();
}

// The window the window manager runs its checks on, which it gives the X focus when it gives it to no
// window.
::Window windowManagersOwn(::Display* display)
{
    auto* x11 = juce::X11Symbols::getInstance();
    const auto check = x11->xInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return None;
    return firstItemOf(display, x11->xDefaultRootWindow(display), check, XA_WINDOW).value_or(None);
}

// Whether a top-level window around this one stands over a window around the focus (a tool window over the
// host's main window names it as the window it is transient for).
bool standsOver(::Display* display, const std::vector<::Window>& aroundThis, ::Window focus,
                const std::vector<::Window>& aroundFocus)
{
    for (const auto window : aroundThis)
        if (const auto under = firstItemOf(display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW))
            if (*under != None && (*under == focus || contains(aroundFocus, *under)))
                return true;
    return false;
}

// Where the focus is when it lies outside the top-level window around this one. The keys the host's own
// windows take are the host's; those another program's window takes are the user's there.
Place placeOutside(::Display* display, const std::vector<::Window>& aroundThis, ::Window focus,
                   const std::vector<::Window>& aroundFocus)
{
    auto* x11 = juce::X11Symbols::getInstance();
    if (focus == x11->xDefaultRootWindow(display))
        return Place::nowhere;
    if (isFrameworksOwn(focus) || std::any_of(aroundFocus.begin(), aroundFocus.end(), isFrameworksOwn))
        return Place::ownWindow;
    const auto topLevel = aroundFocus.empty() ? focus : aroundFocus.back();
    if (topLevel == windowManagersOwn(display))
        return Place::nowhere;
    if (standsOver(display, aroundThis, focus, aroundFocus))
        return Place::hostElsewhere;
    auto windows = aroundFocus;
    windows.insert(windows.begin(), focus);
    for (const auto window : windows)
        if (const auto ours = isOfThisProcess(display, window))
            return *ours ? Place::hostElsewhere : Place::anotherProgram;
    return Place::anotherProgram;
}

Place placeOf(::Display* display, ::Window window, ::Window focus)
{
    if (focus == None)
        return Place::nowhere;
    const auto aroundFocus = ancestorsOf(display, focus);
    if (focus == window || contains(aroundFocus, window))
        return Place::thisWindow;
    const auto aroundThis = ancestorsOf(display, window);
    if (contains(aroundThis, focus))
        return Place::hostWindow;
    const bool sameTopLevel =
        !aroundThis.empty() && !aroundFocus.empty() && aroundFocus.back() == aroundThis.back();
    if (!sameTopLevel)
        return placeOutside(display, aroundThis, focus, aroundFocus);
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
