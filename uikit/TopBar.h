#pragma once

#include "uikit/ToolKey.h"

#include <functional>
#include <memory>

namespace orbel
{
// The strip across the top of the editor: logos, preset navigation around the preset name field,
// save keys, undo and redo, the A/B slot keys with the copy key, and the menu key. It decides
// nothing itself: every key and click calls a callback that the owner sets.
class TopBar : public juce::Component, public juce::TooltipClient
{
  public:
    explicit TopBar(juce::String productName);
    ~TopBar() override;

    void setSlot(int slot, juce::String copyLabel);
    void setPreset(juce::String name, juce::String tag);
    void setUndoRedo(bool canUndo, bool canRedo);
    void setLogos(std::unique_ptr<juce::Drawable> monogram, std::unique_ptr<juce::Drawable> wordmark);
    void setBadge(const juce::String& text);
    void showCopied();

    juce::Rectangle<float> badgeBounds() const;
    juce::String getTooltip() override;
    juce::String tooltipAt(juce::Point<float> position) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::String& getPresetName() const { return presetName; }
    const juce::String& getPresetTag() const { return presetTag; }
    const juce::String& getBadge() const { return badge; }
    const juce::String& getCopyLabel() const { return copyLabel; }
    int getSlot() const { return slot; }
    bool isNameHovered() const { return nameHovered; }

    std::function<void()> onPrev, onNext, onDefault, onSave, onSaveAs, onUndo, onRedo, onCopy, onMenu, onName,
        onBadge;
    std::function<void(int)> onSlot;

  private:
    void addKeys();
    void updateHover(juce::Point<float> position);
    void paintBackground(juce::Graphics& g);
    void paintLogos(juce::Graphics& g);
    void paintNameField(juce::Graphics& g);
    void paintBadge(juce::Graphics& g, juce::Rectangle<float> area);

    juce::String productName;
    juce::String presetName{"Default"};
    juce::String presetTag{"FACTORY"};
    juce::String badge;
    juce::String copyLabel;
    int slot = 0;
    bool nameHovered = false;
    std::unique_ptr<juce::Drawable> monogram;
    std::unique_ptr<juce::Drawable> wordmark;
    juce::Image background;
    float backgroundScale = 0.0f;

  public:
    // Declared last so that they go first: nothing they paint or call outlives the state above.
    parts::ToolKey prevKey{"prev", false}, nextKey{"next", false}, defaultKey{"default", false},
        saveKey{"SAVE", false}, saveAsKey{"SAVE AS", false}, undoKey{"undo", false}, redoKey{"redo", false},
        slotAKey{"A", true}, slotBKey{"B", true}, copyKey{"A > B", false}, menuKey{"menu", false};

  private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TopBar)
};
} // namespace orbel
