#pragma once

// A host's window that keeps its keys as a GTK program's window does (Ardour's plug-in windows): it takes
// part in the window manager's WM_TAKE_FOCUS protocol and answers every WM_TAKE_FOCUS by giving the X focus
// to a 1x1 child window of its own, outside its visible area, in which its keys arrive. The answer comes a
// few milliseconds late, after the plug-in has answered the click that brought it, as from a busy host.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <optional>

class HostFocusProxy
{
  public:
    // Before the window is mapped: the window manager reads its protocols when it starts managing it.
    HostFocusProxy(Display* hostDisplay, Window hostWindow) : display(hostDisplay), toplevel(hostWindow)
    {
        proxy = XCreateSimpleWindow(display, toplevel, -1, -1, 1, 1, 0, 0, 0);
        XSelectInput(display, proxy, KeyPressMask | FocusChangeMask);
        XMapWindow(display, proxy);
        Atom protocols[] = {XInternAtom(display, "WM_TAKE_FOCUS", False)};
        XSetWMProtocols(display, toplevel, protocols, 1);
        XSync(display, False);
    }
    ~HostFocusProxy()
    {
        XDestroyWindow(display, proxy);
        XSync(display, False);
    }
    HostFocusProxy(const HostFocusProxy&) = delete;
    HostFocusProxy& operator=(const HostFocusProxy&) = delete;

    // The host's own X events, handled between the turns of its loop.
    void handleEvents()
    {
        while (XPending(display) > 0)
        {
            XEvent event{};
            XNextEvent(display, &event);
            if (isTakeFocus(event))
                answerAt = std::chrono::steady_clock::now() + answerDelay;
            else if (event.type == KeyPress && event.xkey.window == proxy)
                ++keysReceived;
        }
        if (answerAt && std::chrono::steady_clock::now() >= *answerAt)
        {
            answerAt.reset();
            takeFocus();
        }
    }

    Window window() const { return proxy; }

    int keysReceived = 0;
    int focusTaken = 0;

  private:
    static constexpr std::chrono::milliseconds answerDelay{30};

    bool isTakeFocus(const XEvent& event) const
    {
        return event.type == ClientMessage && event.xclient.window == toplevel &&
               static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "WM_TAKE_FOCUS", False);
    }

    void takeFocus()
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, proxy, &attributes) == 0 || attributes.map_state != IsViewable)
            return;
        // The window manager asked for this (WM_TAKE_FOCUS); a GTK host answers by focusing its own child.
        XSetInputFocus(display, proxy, RevertToParent, CurrentTime);
        XSync(display, False);
        ++focusTaken;
    }

    Display* display;
    Window toplevel;
    Window proxy = 0;
    std::optional<std::chrono::steady_clock::time_point> answerAt;
};
