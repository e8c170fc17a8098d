#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orbel
{
// Follows a peer's window and the host's windows around it through the X events the framework's display
// receives, so a plug-in's window can learn what happens to them without asking the X server over and over:
// it asks nothing until one of those events comes. It tells when the window or one around it is mapped,
// unmapped, moved into another window or destroyed (the window may have come on screen or gone from it), and
// when the X focus comes into the top-level window around it from outside (a window manager activated it).
class WindowsAround
{
  public:
    struct Callbacks
    {
        std::function<void()> mappingChanged;
        std::function<void()> focusCameIn;
    };

    explicit WindowsAround(Callbacks callbacks);
    ~WindowsAround();
    WindowsAround(const WindowsAround&) = delete;
    WindowsAround& operator=(const WindowsAround&) = delete;

    // Follows this peer's window from now on, or none.
    void follow(juce::ComponentPeer* peer);

  private:
    struct Watch;
    std::unique_ptr<Watch> watch;
};
} // namespace orbel
