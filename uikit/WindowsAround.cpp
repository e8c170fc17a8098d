#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "uikit/WindowsAround.h"
#include "uikit/XWindowTree.h"

#include <algorithm>
#include <map>
#include <vector>

namespace orbel
{
namespace
{
constexpr long watchedEvents = StructureNotifyMask | FocusChangeMask;

// How many watches of the process select the events of each host window (several editors may sit in one),
// and the events this display had selected on it before.
struct Selection
{
    int watches = 0;
    long before = NoEventMask;
};

std::map<::Window, Selection>& selections()
{
    static std::map<::Window, Selection> counts;
    return counts;
}

::Display* frameworksDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

// Selecting replaces what this display had selected on the window (a window the framework made with Xlib,
// such as the embedding window of a host of the same framework in this process), so the watched events are
// added to those, and those are put back when the last watch lets the window go.
void select(::Display* display, ::Window window)
{
    auto& selection = selections()[window];
    if (selection.watches++ > 0)
        return;
    XWindowAttributes attributes{};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) != 0)
        selection.before = attributes.your_event_mask;
    juce::X11Symbols::getInstance()->xSelectInput(display, window, selection.before | watchedEvents);
}

void release(::Display* display, ::Window window)
{
    const auto found = selections().find(window);
    if (found == selections().end() || --found->second.watches > 0)
        return;
    const auto before = found->second.before;
    selections().erase(found);
    if (display != nullptr)
        juce::X11Symbols::getInstance()->xSelectInput(display, window, before);
}

// The focus came from a window outside (or from none, or from the root) into the window or one inside it.
bool cameFromOutside(const XFocusChangeEvent& focus)
{
    const bool real = focus.mode == NotifyNormal || focus.mode == NotifyWhileGrabbed;
    return real && (focus.detail == NotifyAncestor || focus.detail == NotifyVirtual ||
                    focus.detail == NotifyNonlinear || focus.detail == NotifyNonlinearVirtual);
}
} // namespace

struct WindowsAround::Watch : juce::XWindowSystem::EventListener
{
    explicit Watch(Callbacks told) : callbacks(std::move(told))
    {
        juce::XWindowSystem::getInstance()->addEventListener(this);
    }

    ~Watch() override
    {
        releaseAll();
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            windowSystem->removeEventListener(this);
    }

    void follow(::Window followed)
    {
        window = followed;
        selectAround();
    }

    // Selects the events of the windows around the window as they are now, and leaves those it no longer
    // sits in.
    void selectAround()
    {
        auto* display = frameworksDisplay();
        if (display == nullptr)
            return;
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        around = window != 0 ? xwindowtree::ancestorsOf(display, window) : std::vector<::Window>{};
        std::vector<::Window> nowSelected;
        for (const auto ancestor : around)
            // Selecting events replaces the mask the display had on a window, so the framework's own windows
            // (a host of the same framework in this process) are left as they are.
            if (!xwindowtree::isFrameworksOwn(ancestor))
            {
                select(display, ancestor);
                nowSelected.push_back(ancestor);
            }
        for (const auto earlier : selected)
            release(display, earlier);
        selected = std::move(nowSelected);
    }

    void releaseAll()
    {
        auto* display = frameworksDisplay();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        for (const auto earlier : selected)
            release(display, earlier);
        selected.clear();
    }

    // A destroyed window's events need no releasing, and its id may come back for a new window.
    void forget(::Window destroyed)
    {
        selections().erase(destroyed);
        selected.erase(std::remove(selected.begin(), selected.end(), destroyed), selected.end());
        around.erase(std::remove(around.begin(), around.end(), destroyed), around.end());
    }

    bool concerns(::Window changed) const
    {
        return changed == window || xwindowtree::contains(around, changed);
    }

    void xEventReceived(const XEvent& event) override
    {
        if (window == 0)
            return;
        switch (event.type)
        {
        case MapNotify:
            if (concerns(event.xmap.window))
                callbacks.mappingChanged();
            return;
        case UnmapNotify:
            if (concerns(event.xunmap.window))
                callbacks.mappingChanged();
            return;
        case ReparentNotify:
            if (concerns(event.xreparent.window))
            {
                selectAround();
                callbacks.mappingChanged();
            }
            return;
        case DestroyNotify:
            if (concerns(event.xdestroywindow.window))
            {
                forget(event.xdestroywindow.window);
                callbacks.mappingChanged();
            }
            return;
        case FocusIn:
            if (!around.empty() && event.xfocus.window == around.back() && cameFromOutside(event.xfocus))
                callbacks.focusCameIn();
            return;
        default:
            return;
        }
    }

    Callbacks callbacks;
    ::Window window = 0;
    std::vector<::Window> around;   // from the window's parent up to the child of the root
    std::vector<::Window> selected; // those of them whose events this watch selected
};

WindowsAround::WindowsAround(Callbacks callbacks) : watch(std::make_unique<Watch>(std::move(callbacks))) {}

WindowsAround::~WindowsAround() = default;

void WindowsAround::follow(juce::ComponentPeer* peer)
{
    watch->follow(peer != nullptr ? xwindowtree::windowOf(*peer) : 0);
}
} // namespace orbel
