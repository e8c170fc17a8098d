#pragma once

// The keys that reach a host's own windows (its main window, the window around the plug-in's), as the host's
// toolkit would get them: each watched window takes key presses on a connection of this object's own, so a
// key sent to the X focus in one of them, or passed up to it from a window inside that takes no keys, counts.

#include <X11/Xlib.h>

class HostKeys
{
  public:
    HostKeys() : display(XOpenDisplay(nullptr)) {}
    ~HostKeys()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    HostKeys(const HostKeys&) = delete;
    HostKeys& operator=(const HostKeys&) = delete;

    void watch(Window window)
    {
        XSelectInput(display, window, KeyPressMask);
        XSync(display, False);
    }

    // The keys the watched windows have received so far.
    int received()
    {
        XSync(display, False);
        while (XPending(display) > 0)
        {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == KeyPress)
                ++count;
        }
        return count;
    }

  private:
    Display* display;
    int count = 0;
};
