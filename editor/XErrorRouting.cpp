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

// routeErrors is installed again over a later handler that may or may not hand errors on; each installation
// keeps the handler it replaced. An error runs down the chain from the newest installation, so the n-th call
// of routeErrors nested on one thread stands for the n-th newest installation.
constexpr int kMaxInstallations = 8;
std::atomic<XErrorHandler> replacedHandlers[kMaxInstallations]{};
std::atomic<int> installations{0};
thread_local int nestedCalls = 0;

int routeErrors(::Display* display, XErrorEvent* error)
{
    if (display != nullptr && display == ownDisplay.load())
        return 0; // the framework's calls check their results; the error needs nobody's attention

    const int installation = installations.load() - 1 - nestedCalls;
    const auto replaced = installation >= 0 ? replacedHandlers[installation].load() : nullptr;
    if (replaced == nullptr)
        return 0;
    ++nestedCalls;
    const int result = replaced(display, error);
    --nestedCalls;
    return result;
}

// Installs routeErrors and gives back the handler it replaced, routeErrors itself when it was on top already.
XErrorHandler installOnTop()
{
    return juce::X11Symbols::getInstance()->xSetErrorHandler(routeErrors);
}

// A handler installed after this one may keep calling it as its previous handler, so the module's code has
// to stay mapped even when the host unloads the module first.
void keepModuleLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&routeErrors), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Takes the newest installation out of the chain when nothing was installed over it.
bool leaveTopOfChain()
{
    const int count = installations.load();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto installed = installOnTop();
    if (installed != routeErrors || count == 0)
    {
        x11->xSetErrorHandler(installed);
        return false;
    }
    x11->xSetErrorHandler(replacedHandlers[count - 1].load());
    installations = count - 1;
    return true;
}

// Runs inside XCloseDisplay once the display's last errors have been read.
int displayClosing(::Display* display, XExtCodes*)
{
    if (display != ownDisplay.load())
        return 0;
    ownDisplay = nullptr;
    if (!leaveTopOfChain())
        keepModuleLoaded();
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
        if (installations.load() > 0 && juce::X11Symbols::getInstanceWithoutCreating() != nullptr)
            leaveTopOfChain();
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
    const int count = installations.load();
    const auto replaced = installOnTop();
    if (replaced == routeErrors)
        return;
    if (count == kMaxInstallations)
    {
        juce::X11Symbols::getInstance()->xSetErrorHandler(replaced);
        return;
    }
    // The handler found on top may be one installed over an earlier installation and still call it.
    if (count > 0)
        keepModuleLoaded();
    replacedHandlers[count] = replaced;
    installations = count + 1;
}
} // namespace marqen::ui
