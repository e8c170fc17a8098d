#pragma once

#include "uikit/GlassButton.h"
#include "uikit/KeepsFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace marqen::ui
{
// A grid of large tiles, each a factory preset to start from, shown inside the editor's glass overlay.
// It knows nothing of presets or settings: the editor hands it the tiles and the callbacks.
class QuickStartPanel : public orbel::KeepsFocus<juce::Component>
{
  public:
    struct Tile
    {
        juce::String name;
        juce::String description;
        juce::String tagsText;
        juce::String presetKey;
    };

    // Any of these may be empty; an empty one is skipped.
    struct Callbacks
    {
        std::function<void(const juce::String&)> pick;
        std::function<void()> browseAll;
        std::function<void()> close;
        std::function<bool()> getShowAtStartup;
        std::function<void(bool)> setShowAtStartup;
    };

    // The start-up switch's tick box.
    class Check : public juce::LookAndFeel_V4
    {
      public:
        void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                         bool isEnabled, bool highlighted, bool down) override;
    };

    static constexpr int panelWidth = 1230;
    static constexpr int panelHeight = 403;

    QuickStartPanel(std::vector<Tile> tiles, int initialIndex, Callbacks callbacks,
                    std::unique_ptr<juce::Drawable> logo);
    ~QuickStartPanel() override;

    // Picks the selected tile's preset (when there is one), then closes.
    void choose();

    // The tile under the point, or -1.
    int tileAt(juce::Point<int> point) const;
    static juce::Rectangle<int> tileBounds(int index);

    int getSelected() const noexcept { return selected; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;

  private:
    void select(int index);
    void paintHeader(juce::Graphics& g) const;
    void paintTile(juce::Graphics& g, int index) const;
    void paintFooter(juce::Graphics& g) const;

    std::vector<Tile> tiles;
    int selected = 0;
    int pressed = -1;
    Callbacks callbacks;
    std::unique_ptr<juce::Drawable> logo;
    orbel::GlassButton browseAllButton{"BROWSE ALL"};
    orbel::GlassButton startButton{"START"};
    juce::ToggleButton showAtStartupToggle{"Show at start-up"};
    Check check;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuickStartPanel)
};
} // namespace marqen::ui
