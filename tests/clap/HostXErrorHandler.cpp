// The test host's X error handler, installed before any plug-in loads. A GTK host's handler ends the host
// on an X error it did not expect; this one fails the running test instead, whatever display the error came
// from. A plug-in is expected to handle the errors of its own display connection itself.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

namespace
{
std::string describe(Display* display, const XErrorEvent& error)
{
    char what[128] = {};
    char request[128] = {};
    XGetErrorText(display, error.error_code, what, sizeof what);
    XGetErrorDatabaseText(display, "XRequest", std::to_string(error.request_code).c_str(), "unknown request",
                          request, sizeof request);
    return std::string(what) + " on request " + request + " (" + std::to_string(error.request_code) + "." +
           std::to_string(error.minor_code) + "), resource " + std::to_string(error.resourceid);
}

int failOnXError(Display* display, XErrorEvent* error)
{
    ADD_FAILURE() << "X error reached the host: " << describe(display, *error);
    return 0;
}

[[maybe_unused]] const XErrorHandler gtkLike = XSetErrorHandler(failOnXError);
} // namespace
