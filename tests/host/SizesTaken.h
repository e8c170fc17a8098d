// Every size a component of the host takes while it is watched, as "1000x339 750x255".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct SizesTaken : juce::ComponentListener
{
    explicit SizesTaken(juce::Component& watched) : component(watched)
    {
        component.addComponentListener(this);
    }
    ~SizesTaken() override { component.removeComponentListener(this); }

    void componentMovedOrResized(juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            sizes.add(sizeOf(c));
    }
    static juce::String sizeOf(const juce::Component& c)
    {
        return juce::String(c.getWidth()) + "x" + juce::String(c.getHeight());
    }

    juce::Component& component;
    juce::StringArray sizes;
};
