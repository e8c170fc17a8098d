#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/OnScreen.h"

namespace marqen::ui
{
bool isOnScreen(const juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || !component.isShowing())
        return false;
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    XWindowAttributes attributes{};
    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle());
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}
} // namespace marqen::ui
