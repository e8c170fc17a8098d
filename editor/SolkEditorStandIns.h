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

// Temporary: plain placeholders for the overlay contents, the about data and the alerts, until theirs land.
#if __has_include("editor/PresetBrowser.h")
#include "editor/PresetBrowser.h"
#else
#include "uikit/PresetBrowserRecords.h"
namespace solk::ui
{
class PresetBrowser : public juce::Component
{
  public:
    explicit PresetBrowser(orbel::PresetBrowser::Callbacks record) : callbacks(std::move(record))
    {
        setWantsKeyboardFocus(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff3b1b11)); }
    void reload() { repaint(); }
    orbel::PresetBrowser::Callbacks callbacks;
};
} // namespace solk::ui
#endif

#if __has_include("editor/PresetListModel.h")
#include "editor/PresetListModel.h"
#else
#include "uikit/PresetBrowserRecords.h"
namespace marqen::ui
{
struct PresetEntry
{
    std::uint8_t kind = 0;
    juce::String name;
};
inline orbel::PresetBrowser::Callbacks presetCallbacks(SolkProcessor&)
{
    return {};
}
inline std::vector<PresetEntry> listPresetEntries(juce::AudioProcessorValueTreeState&)
{
    return {};
}
inline juce::String settingsSummary(const PresetEntry&)
{
    return {};
}
} // namespace marqen::ui
#endif

#if __has_include("uikit/AboutCard.h")
#include "uikit/AboutCard.h"
#else
#include "uikit/AboutInfo.h"
namespace orbel
{
class AboutCard : public juce::Component
{
  public:
    explicit AboutCard(AboutInfo record) : info(std::move(record)) {}
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff3b1b11)); }
    void refresh() { repaint(); }
    AboutInfo info;
};
} // namespace orbel
#endif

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

#if __has_include("editor/QuickStartPanel.h")
#include "editor/QuickStartPanel.h"
#else
namespace marqen::ui
{
class QuickStartPanel : public juce::Component
{
  public:
    struct Tile
    {
        juce::String name, description, tagsText, presetKey;
    };
    struct Callbacks
    {
        std::function<void(const juce::String&)> pick;
        std::function<void()> browseAll;
        std::function<void()> close;
        std::function<bool()> getShowAtStartup;
        std::function<void(bool)> setShowAtStartup;
    };
    QuickStartPanel(std::vector<Tile> allTiles, int initialIndex, Callbacks record,
                    std::unique_ptr<juce::Drawable>)
        : tiles(std::move(allTiles)), selected(initialIndex), callbacks(std::move(record))
    {
        setWantsKeyboardFocus(true);
        setSize(1230, 403);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff3b1b11)); }
    std::vector<Tile> tiles;
    int selected = 0;
    Callbacks callbacks;
};
} // namespace marqen::ui
#endif

#if __has_include("uikit/AlertDialogs.h")
#include "uikit/AlertDialogs.h"
#else
#include "services/UpdateInfo.h"
namespace orbel
{
inline void showUpdateAlert(juce::Component*, juce::LookAndFeel*, const orbel::online::UpdateInfo&) {}
} // namespace orbel
#endif
