#pragma once

// The host's window that a plug-in's editor goes into: a plain X11 window on the test's own connection to the
// display (with-x-display.sh), as a host without a toolkit makes it.

// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include "SolkInstance.h"
#include "tests/support/WaitFor.h"
#include "wrappers/clap/ClapAbi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include <unistd.h>

inline int childWindows(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

// The one child window of a window, as the editor is of the host's window; 0 without exactly one.
inline Window onlyChildOf(Display* display, Window window)
{
    Window root = 0, parent = 0, child = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && count == 1)
        child = children[0];
    if (children != nullptr)
        XFree(children);
    return child;
}

// Names the process and the machine a top-level window belongs to, as toolkits (GTK, Qt, the framework) do on
// each of a program's windows: _NET_WM_PID and WM_CLIENT_MACHINE.
inline void nameItsProcess(Display* display, Window window)
{
    XSetWMProperties(display, window, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

// Makes a window that is not mapped yet stand as a DAW's plug-in window does (Ardour's): a utility window
// kept over the host's main window. When the X focus falls back to the root window (the window that had it
// was destroyed), the window manager gives it to the main window, not to a utility window.
inline void standAsToolOf(Display* display, Window window, Window mainWindow)
{
    XSetTransientForHint(display, window, mainWindow);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom utility = XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&utility), 1);
}

// The window's size as the X server has it once every request sent is handled; 0 x 0 when there is no window.
inline std::array<std::uint32_t, 2> windowSize(Display* display, Window window)
{
    XWindowAttributes attributes{};
    XSync(display, False);
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
        return {0, 0};
    return {static_cast<std::uint32_t>(attributes.width), static_cast<std::uint32_t>(attributes.height)};
}

// Whether the window manager lists the window among those it manages (the root's _NET_CLIENT_LIST).
inline bool windowManagerLists(Display* display, Window window)
{
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 65536, False, XA_WINDOW, &type,
                           &format, &count, &remaining, &data) != Success ||
        data == nullptr)
        return false;
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    const bool listed = std::find(windows, windows + count, window) != windows + count;
    XFree(data);
    return listed;
}

struct HostWindow
{
    // With a main window, the host's window is a tool window of it (standAsToolOf). A host may keep the
    // window unmapped for a while (mapped = false) and show it later.
    explicit HostWindow(unsigned long background = 0, Window mainWindow = 0, bool mapped = true)
        : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1100, 450, 0, 0, background);
        nameItsProcess(display, window);
        if (mainWindow != 0)
            standAsToolOf(display, window, mainWindow);
        if (mapped)
            XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        close();
        XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    clapabi::Window clapWindow() const
    {
        clapabi::Window w{};
        w.api = clapabi::windowApiX11;
        w.x11 = window;
        return w;
    }
    int children() const { return childWindows(display, window); }

    // A host fills its plug-in window before it shows it: the plug-in's window is put inside while this one
    // is hidden, and the window manager makes it active only once it is shown.
    void hide()
    {
        XUnmapWindow(display, window);
        XSync(display, False);
    }
    void show()
    {
        XMapWindow(display, window);
        XSync(display, False);
    }

    // Destroys the window, as a host does when the user closes it. Each host window has a connection of its
    // own, so the next one gets this one's id. The window manager lets go of a destroyed window in its own
    // time and then puts the window of that id back where it had it, at its size: the window is closed only
    // once the window manager has let go of it, so that never lands on the next host window.
    void close()
    {
        if (window == 0)
            return;
        XDestroyWindow(display, window);
        XSync(display, False);
        EXPECT_TRUE(waiting::waitFor(
            "the window manager to let go of the host's destroyed window",
            [this] { return !windowManagerLists(display, window); }, waiting::sleepFor));
        window = 0;
    }

    // Moves the window as its program asks the window manager to.
    void moveTo(int x, int y)
    {
        XMoveWindow(display, window, x, y);
        XSync(display, False);
    }

    // The window's top left corner on the screen.
    std::pair<int, int> screenPosition() const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // "x+y" of the window's top left corner on the screen.
    std::string screenOrigin() const
    {
        const auto [x, y] = screenPosition();
        return std::to_string(x) + "+" + std::to_string(y);
    }

    Display* display = nullptr;
    Window window = 0;
};

// SOLK's editor created in the host's window and shown; null when a step fails.
inline const clapabi::PluginGui* openEditorIn(const HostWindow& host, SolkInstance& solk)
{
    const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
    const auto window = host.clapWindow();
    if (gui == nullptr || !gui->create(solk.plugin, clapabi::windowApiX11, false) ||
        !gui->setParent(solk.plugin, &window) || !gui->show(solk.plugin))
        return nullptr;
    solk.host.pump(100);
    return gui;
}
