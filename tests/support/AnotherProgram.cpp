// Another program on the display, as the user may switch to beside a host: one top-level window, made as a
// toolkit makes it (its name, its process id and machine, the input hint), that takes the keys typed while it
// has the X focus. It writes each key press it gets to its standard output, a line such as "ctrl+z".
//
//   solk_another_program <window name>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace
{
std::string keyName(XKeyEvent& key)
{
    const KeySym symbol = XLookupKeysym(&key, 0);
    const char* name = XKeysymToString(symbol);
    std::string text;
    if ((key.state & ControlMask) != 0)
        text += "ctrl+";
    if ((key.state & ShiftMask) != 0)
        text += "shift+";
    return text + (name != nullptr ? name : "?");
}
} // namespace

int main(int argc, char** argv)
{
    char* name = argc > 1 ? argv[1] : argv[0];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "solk_another_program: no display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 360, 240, 0, 0,
                                              WhitePixel(display, 0));
    XTextProperty title{};
    XStringListToTextProperty(&name, 1, &title);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    // Also sets WM_CLIENT_MACHINE.
    XSetWMProperties(display, window, &title, &title, argv, argc, nullptr, &hints, nullptr);
    XFree(title.value);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window, KeyPressMask);
    XMapWindow(display, window);
    XFlush(display);
    // Ends with the display, or when the test ends it.
    for (;;)
    {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == KeyPress)
        {
            std::printf("%s\n", keyName(event.xkey).c_str());
            std::fflush(stdout);
        }
    }
}
