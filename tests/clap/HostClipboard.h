#pragma once

// The test host's side of the X clipboard, on the host's own connection and thread as a toolkit keeps it:
// the host asks the clipboard's owner for its text and waits for the answer, and the host owns the
// clipboard itself, answering only while its thread serves its window's events.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

#include <poll.h>

inline Atom atomNamed(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// The text of a property the owner put on the window; empty when it is not 8-bit text.
inline std::string textProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 65536, True, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr)
        XFree(data);
    return text;
}

// The CLIPBOARD's text as its owner answers the host, which waits on its own thread without turning its
// loop; empty when no answer comes within the bound.
inline std::string askClipboardText(Display* display, Window requestor, std::chrono::milliseconds bound)
{
    const auto property = atomNamed(display, "SOLK_TEST_CLIPBOARD");
    XConvertSelection(display, atomNamed(display, "CLIPBOARD"), atomNamed(display, "UTF8_STRING"), property,
                      requestor, CurrentTime);
    XFlush(display);
    const auto giveUpAt = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < giveUpAt)
    {
        XEvent event;
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event))
            return event.xselection.property == None ? std::string()
                                                     : textProperty(display, requestor, property);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 20);
    }
    return {};
}

// The host's window as the CLIPBOARD's owner, with the text a user copied in the host; with `alsoPrimary` it
// owns the PRIMARY selection too, as a host does once the user has selected that text.
class HostClipboardOwner
{
  public:
    HostClipboardOwner(Display* display, Window window, std::string text, bool alsoPrimary = false)
        : display(display), window(window), text(std::move(text)), alsoPrimary(alsoPrimary)
    {
        XSetSelectionOwner(display, atomNamed(display, "CLIPBOARD"), window, CurrentTime);
        if (alsoPrimary)
            XSetSelectionOwner(display, XA_PRIMARY, window, CurrentTime);
        XSync(display, False);
    }

    bool owns() const
    {
        return XGetSelectionOwner(display, atomNamed(display, "CLIPBOARD")) == window &&
               (!alsoPrimary || XGetSelectionOwner(display, XA_PRIMARY) == window);
    }

    // What the host's thread does between other work: answers the requests that have come.
    void serve()
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
        }
    }

    // What a host whose thread is held elsewhere amounts to: the requests that have come are never answered.
    // The time the first one came is kept.
    void neverAnswer()
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest && !firstRequest)
                firstRequest = std::chrono::steady_clock::now();
        }
    }

    std::optional<std::chrono::steady_clock::time_point> firstRequest;

  private:
    void answer(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const Atom utf8 = atomNamed(display, "UTF8_STRING");
        if (request.target == utf8 || request.target == XA_STRING)
        {
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            reply.xselection.property = request.property;
        }
        else if (request.target == atomNamed(display, "TARGETS"))
        {
            const Atom offered[] = {utf8, XA_STRING};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    Display* display;
    Window window;
    std::string text;
    bool alsoPrimary;
};
