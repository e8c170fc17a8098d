#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Temporary: a blank main panel with the interface the editor uses, until the real panel is in the tree.
#if __has_include("editor/SolkPanel.h")
#include "editor/SolkPanel.h"
#else
#include "processor/MidiLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class SolkProcessor;

namespace marqen::ui
{
class SolkPanel : public juce::Component
{
  public:
    SolkPanel(SolkProcessor&, std::function<juce::String(const juce::String&)> tooltips)
        : tooltipFor(std::move(tooltips))
    {
        setOpaque(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff26110b)); }
    void setMappedControls(const juce::String& target, std::vector<CcMapping> mappings)
    {
        learnTarget = target;
        mappedControls = std::move(mappings);
        repaint();
    }
    juce::Component* controlFor(const juce::String&) { return nullptr; }
    void showBubbleFor(const juce::String&) {}

    std::function<void(const juce::String&)> onControlMenu;
    std::function<void()> onLogoClick;
    std::function<juce::String(const juce::String&)> tooltipFor;
    juce::String learnTarget;
    std::vector<CcMapping> mappedControls;
};
} // namespace marqen::ui
#endif

// Temporary: the about data without logos, until the real one is in the tree.
#if __has_include("editor/AboutData.h")
#include "editor/AboutData.h"
#else
#include "uikit/AboutInfo.h"
namespace marqen::ui
{
inline std::unique_ptr<juce::Drawable> loadDrawable(const char*)
{
    return nullptr;
}
inline orbel::AboutInfo aboutInfo()
{
    orbel::AboutInfo info;
    info.productName = "SOLK";
    return info;
}
} // namespace marqen::ui
#endif
