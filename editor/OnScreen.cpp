/*
 * Requires a peer, then JUCE's showing test, then the window library's on-screen check.
 */
#include "editor/OnScreen.h"

#include "uikit/WindowKeyboard.h"

namespace marqen::ui
{
bool isOnScreen(const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr && component.isShowing() && orbel::windowkeyboard::isOnScreen(*peer);
}
} // namespace marqen::ui
