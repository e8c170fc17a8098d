#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/XErrorRouting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <atomic>

namespace marqen::ui
{
namespace
{
using CloseHook = int (*)(::Display*, XExtCodes*);

// The framework reaches libX11 through dlopen; these two calls are not among those it binds.
struct ExtensionCalls
{
    XExtCodes* (*addExtension)(::Display*) = nullptr;
    CloseHook (*setCloseDisplay)(::Display*, int, CloseHook) = nullptr;
};

ExtensionCalls extensionCalls()
{
    ExtensionCalls calls;
    if (void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        calls.addExtension = reinterpret_cast<decltype(calls.addExtension)>(dlsym(library, "XAddExtension"));
        calls.setCloseDisplay =
            reinterpret_cast<decltype(calls.setCloseDisplay)>(dlsym(library, "XESetCloseDisplay"));
        dlclose(library);
    }
    return calls;
}

std::atomic<::Display*> ownDisplay{nullptr};
std::atomic<XErrorHandler> previousHandler{nullptr};
// Whether routeErrors is in the process's chain of handlers (message thread only).
bool inChain = false;

int routeErrors(::Display* display, XErrorEvent* error)
{
    if (display != nullptr && display == ownDisplay.load())
        return 0; // the framework's calls check their results; the error needs nobody's attention

    if (auto previous = previousHandler.load())
        return previous(display, error);
    return 0;
}

XErrorHandler installedHandler()
{
    auto* x11 = juce::X11Symbols::getInstance();
    const auto installed = x11->xSetErrorHandler(routeErrors);
    x11->xSetErrorHandler(installed);
    return installed;
}

// A handler installed after this one may keep calling it as its previous handler, so the module's code has
// to stay mapped even when the host unloads the module first.
void keepModuleLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&routeErrors), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Runs inside XCloseDisplay once the display's last errors have been read.
int displayClosing(::Display* display, XExtCodes*)
{
    if (display != ownDisplay.load())
        return 0;
    ownDisplay = nullptr;
    if (installedHandler() == routeErrors)
    {
        juce::X11Symbols::getInstance()->xSetErrorHandler(previousHandler.load());
        inChain = false;
    }
    else
    {
        keepModuleLoaded();
    }
    return 0;
}

bool watchClosing(::Display* display)
{
    const auto calls = extensionCalls();
    if (calls.addExtension == nullptr || calls.setCloseDisplay == nullptr)
        return false;
    auto* codes = calls.addExtension(display);
    if (codes == nullptr)
        return false;
    calls.setCloseDisplay(display, codes->extension, displayClosing);
    return true;
}

// A module unloaded with its display still open puts the previous handler back if it can.
struct UnloadGuard
{
    ~UnloadGuard()
    {
        if (inChain && juce::X11Symbols::getInstanceWithoutCreating() != nullptr &&
            installedHandler() == routeErrors)
            juce::X11Symbols::getInstance()->xSetErrorHandler(previousHandler.load());
    }
} unloadGuard;
} // namespace

void routeOwnXErrors()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || display == ownDisplay.load() || !watchClosing(display))
        return;
    ownDisplay = display;
    // Still in the chain from an earlier display, below a later handler that hands errors on to it.
    if (inChain)
        return;
    previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler(routeErrors);
    inChain = true;
}
} // namespace marqen::ui
