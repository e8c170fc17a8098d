#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// A click as the framework delivers it: posted, then handled on the message loop (ignored while the button
// is disabled). Returns once the click message has been handled.
inline void clickAndDeliver(juce::Button& button)
{
    bool delivered = false;
    button.triggerClick();
    juce::MessageManager::callAsync([&delivered] { delivered = true; });
    for (int slice = 0; slice < 200 && !delivered; ++slice)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    ASSERT_TRUE(delivered);
}
