// The test host's X error handler, installed before any test loads the plug-in. A GTK host's handler ends
// the host on an X error it did not expect; this one fails the running test on an error of any display
// connection other than the host's own. The host's own display is the framework's of this program: its
// requests about the plug-in's window (the embedding's, once the window has gone) are the host's business.
// The plug-in's module runs a framework of its own with its own connection, and is expected to handle that
// connection's errors itself.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace
{
std::string describe(::Display* display, const XErrorEvent& error)
{
    auto* x11 = juce::X11Symbols::getInstance();
    char what[128] = {};
    char request[128] = {};
    x11->xGetErrorText(display, error.error_code, what, sizeof what);
    x11->xGetErrorDatabaseText(display, "XRequest", std::to_string(error.request_code).c_str(),
                               "unknown request", request, sizeof request);
    return std::string(what) + " on request " + request + " (" + std::to_string(error.request_code) + "." +
           std::to_string(error.minor_code) + "), resource " + std::to_string(error.resourceid);
}

bool isHostsOwn(::Display* display)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr && display == windowSystem->getDisplay();
}

int failOnPlugInsXError(::Display* display, XErrorEvent* error)
{
    if (!isHostsOwn(display))
        ADD_FAILURE() << "X error of another display reached the host: " << describe(display, *error);
    return 0;
}

struct HostXErrorHandler : testing::Environment
{
    void SetUp() override
    {
        // Opens the host's display, which binds the framework's libX11 calls.
        juce::XWindowSystem::getInstance();
        juce::X11Symbols::getInstance()->xSetErrorHandler(failOnPlugInsXError);
    }
};

[[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment(new HostXErrorHandler);
} // namespace
