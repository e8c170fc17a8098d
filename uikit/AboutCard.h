#pragma once

#include "uikit/AboutInfo.h"

#include <vector>

namespace orbel
{
// The kit's about card: the product's logos and tagline in a tinted left column; on the right the version
// and update status, the check, manual and web-site keys, and the footer with the maker's logo and the
// legal lines. Everything product-specific comes from the AboutInfo it is given.
class AboutCard : public juce::Component
{
  public:
    struct Row
    {
        juce::String label;
        juce::String value;
        bool highlighted = false;
    };

    // A text key drawn as glass, or filled with the colour `accent` points at when it is set.
    class Key : public juce::Button
    {
      public:
        explicit Key(const juce::String& label) : juce::Button(label) { setWantsKeyboardFocus(false); }

        const juce::Colour* accent = nullptr;

      protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

      private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Key)
    };

    explicit AboutCard(AboutInfo info);

    // Reads the update status again, rebuilds the fact rows, lays out and repaints. The owner calls it
    // whenever the update checker changes state.
    void refresh();

    void paint(juce::Graphics& g) override;
    void resized() override;

    const std::vector<Row>& getRows() const { return rows; }
    const AboutUpdate& getUpdate() const { return update; }
    bool isChecking() const { return checking; }

  private:
    void startCheck();
    void openManual();
    int rowsTop() const;
    int rightColumnWidth() const;
    void paintLeftColumn(juce::Graphics& g);
    void paintRows(juce::Graphics& g);
    void paintFooter(juce::Graphics& g);

    AboutInfo info;
    AboutUpdate update;
    bool checking = false;
    juce::String statusMessage;
    std::vector<Row> rows;

  public:
    Key checkKey{"CHECK FOR UPDATES"};
    Key manualKey{"MANUAL"};
    Key websiteKey;

  private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutCard)
};
} // namespace orbel
