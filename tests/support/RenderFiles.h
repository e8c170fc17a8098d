#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Renders written beside the test program (build/tests/renders) for a look by eye.
inline juce::File renderFile(const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("renders");
    folder.createDirectory();
    return folder.getChildFile(name + ".png");
}

inline void writeRender(const juce::Image& image, const juce::String& name)
{
    auto file = renderFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

// The component painted with its children at the given scale over a solid backdrop, as an overlay shows it.
inline juce::Image renderOver(juce::Component& component, float scale, juce::Colour backdrop)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt((float)component.getWidth() * scale),
                      juce::roundToInt((float)component.getHeight() * scale), true);
    juce::Graphics g(image);
    g.fillAll(backdrop);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
    return image;
}
