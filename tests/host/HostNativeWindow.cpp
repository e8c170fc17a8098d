// X11 helpers for tests of a JUCE host window. They destroy a component's native window directly
// and mark one window as a transient utility window of another. They also send a window a
// synthetic ConfigureNotify carrying its current screen bounds, and report whether it is mapped
// and viewable. Each goes through JUCE's XWindowSystem display and X11Symbols table. The three
// that change state end with XSync, so the server has handled the request before they return. The
// define makes JUCE's headers expose the X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "host/HostNativeWindow.h"

void destroyNativeWindow(juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    // The component's window handle is converted through a pointer-sized integer into an X Window
    // id.
    x11->xDestroyWindow(display, (::Window)(juce::pointer_sized_uint)window.getWindowHandle());
    x11->xSync(display, False);
}

void standAsToolOf(juce::Component& window, juce::Component& mainWindow)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto tool = (::Window)(juce::pointer_sized_uint)window.getWindowHandle();
    const auto main = (::Window)(juce::pointer_sized_uint)mainWindow.getWindowHandle();
    // Sets WM_TRANSIENT_FOR to one 32-bit item, the main window's id, replacing any old value.
    x11->xChangeProperty(display, tool, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&main), 1);
    // With only_if_exists set to False, the atoms are created if the server does not know them
    // yet.
    const auto type = x11->xInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const auto utility = x11->xInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    x11->xChangeProperty(display, tool, type, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&utility), 1);
    x11->xSync(display, False);
}

void sendWindowManagersNotice(juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto client = (::Window)(juce::pointer_sized_uint)window.getWindowHandle();
    const auto place = window.getScreenBounds();
    // The event is zero-initialised, so fields not set below stay zero.
    XEvent notice{};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.display = display;
    notice.xconfigure.event = client;
    notice.xconfigure.window = client;
    notice.xconfigure.x = place.getX();
    notice.xconfigure.y = place.getY();
    notice.xconfigure.width = place.getWidth();
    notice.xconfigure.height = place.getHeight();
    notice.xconfigure.above = None;
    // The event is sent to the client window itself, without propagation, to clients selecting
    // StructureNotifyMask.
    x11->xSendEvent(display, client, False, StructureNotifyMask, &notice);
    x11->xSync(display, False);
}

bool isViewable(const juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    XWindowAttributes attributes{};
    const auto handle = (::Window)(juce::pointer_sized_uint)window.getWindowHandle();
    // A handle of 0 means no native window, and the short-circuit skips the query then; a failed
    // attribute query returns 0 and reads as not viewable.
    return handle != 0 &&
           juce::X11Symbols::getInstance()->xGetWindowAttributes(display, handle, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}
