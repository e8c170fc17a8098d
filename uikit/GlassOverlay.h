#pragma once

#include "uikit/KeepsFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orbel
{
// The kit's modal frosted sheet: a veil over the covered component with a rounded glass panel in the
// middle, backed by a blurred snapshot taken at construction, holding one content component and a
// round close button. Escape, a click outside the panel or the close button call onClose; the owner
// adds, sizes, focuses, removes and deletes the overlay.
class GlassOverlay : public KeepsFocus<juce::Component>
{
  public:
    GlassOverlay(juce::Component& covered, std::unique_ptr<juce::Component> content,
                 juce::Point<int> panelSize, std::function<void()> onClose);
    ~GlassOverlay() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    class CloseButton : public juce::Button
    {
      public:
        CloseButton();
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    juce::Rectangle<int> getPanel() const { return panel; }
    const juce::Image& getBackdrop() const { return blurred; }
    CloseButton& getCloseButton() { return closeButton; }

  private:
    juce::Image blurred;
    std::unique_ptr<juce::Component> content;
    juce::Point<int> panelSize;
    juce::Rectangle<int> panel;
    CloseButton closeButton;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlassOverlay)
};
} // namespace orbel
