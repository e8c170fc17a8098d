#pragma once

#include "uikit/GlassButton.h"

#include <functional>
#include <memory>

namespace orbel
{
// Everything a single-column about panel shows, and the product's answers to its buttons.
struct Product
{
    juce::String name;         // drawn when there is no word mark
    juce::String monogramText; // drawn in the tile when there is no monogram picture
    int nameAccentIndex = -1;  // character of `name` drawn in the accent colour; out of range for none
    int monogramAccentIndex = -1;
    juce::Colour accent;
    std::shared_ptr<juce::Drawable> monogram;
    std::shared_ptr<juce::Drawable> wordmark;
    juce::String tagline;
    juce::String versionLine;
    juce::String extraLine; // empty hides it
    juce::StringArray lines;
    juce::StringArray footer;
    std::function<void()> firstAction;  // the "MANUAL" button
    std::function<void()> secondAction; // the "WEB SITE" button
    // Starts a check; the product calls the result function once, on the message thread, with a message.
    std::function<void(std::function<void(const juce::String&)>)> checkForUpdates;
};

// The kit's centred about panel: monogram tile, name or word mark, tagline, version, feature lines, an
// update-check status line, three buttons and footer lines. Needs a width of at least 474.
class AboutPanel : public juce::Component
{
  public:
    explicit AboutPanel(Product product);

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::String& getStatus() const { return status; }

  private:
    void startCheck();
    void paintTile(juce::Graphics& g, float centreX);
    void paintTexts(juce::Graphics& g, float width, float centreX);

    Product product;

  public:
    GlassButton firstButton{"MANUAL"};
    GlassButton secondButton{"WEB SITE"};
    GlassButton checkButton{"CHECK FOR UPDATES"};

  private:
    juce::String status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};

// Draws `text` centred on centreX with the character at accentIndex in the accent colour. Each character
// sits where it would in the whole word, so kerning is kept.
void drawSplitText(juce::Graphics& g, const juce::String& text, int accentIndex, const juce::Font& font,
                   float centreX, juce::Rectangle<float> box, juce::Colour normal, juce::Colour accent);
} // namespace orbel
