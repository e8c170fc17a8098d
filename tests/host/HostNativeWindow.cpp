#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "host/HostNativeWindow.h"

void destroyNativeWindow(juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xDestroyWindow(display, (::Window)(juce::pointer_sized_uint)window.getWindowHandle());
    x11->xSync(display, False);
}
