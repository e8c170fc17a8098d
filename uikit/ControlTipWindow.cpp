#include "uikit/ControlTipWindow.h"

namespace orbel
{
ControlTipWindow::ControlTipWindow(juce::Component* parent, int delayMs)
    : juce::TooltipWindow(parent, delayMs)
{
    // The tip itself is never what the pointer is over.
    setInterceptsMouseClicks(false, false);
}

juce::String ControlTipWindow::getTipFor(juce::Component& component)
{
    auto* top = component.getTopLevelComponent();
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    if (top->getComponentAt(top->getLocalPoint(nullptr, pointer)) != &component)
        return {};
    return juce::TooltipWindow::getTipFor(component);
}
} // namespace orbel
