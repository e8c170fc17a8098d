/*
 * Shows one overlay at a time over the editor's view: the preset browser, the about card or the
 * quick-start panel, each scaled to fit the design. openOverlay first closes whatever is open, and
 * removeOverlay clears all three typed pointers together with pendingResult, so at most one of
 * them is set and only while overlay holds its content. Close requests from overlay contents are
 * posted through closeLater and carry a SafePointer to the content that asked, so a request that
 * arrives after another overlay has taken its place does nothing.
 */
#include "editor/SolkEditor.h"

#include "editor/AboutData.h"
#include "editor/PresetListModel.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetStoreNames.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"

namespace
{
const juce::Point<int> browserSize{1230, 403};
const juce::Point<int> aboutCardSize{960, 420};
const juce::Point<int> quickStartSize{1230, 403};

// The quick-start tile of the current preset by name (any source); the first tile otherwise.
int tileOfPreset(const std::vector<marqen::ui::QuickStartPanel::Tile>& tiles, const juce::String& presetName)
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].presetKey == presetName)
            return (int)i;
    return 0;
}

juce::String factorySummary(const std::vector<marqen::PresetEntry>& entries, const juce::String& name)
{
    juce::String summary;
    // Only entries of kind 0 are matched, the kind the browser loads as factory presets; among
    // several of the same name the last wins, and no match gives an empty summary.
    for (const auto& entry : entries)
        if (entry.kind == 0 && entry.name == name)
            summary = marqen::settingsSummary(entry);
    return summary;
}
} // namespace

void SolkEditor::openOverlay(std::unique_ptr<juce::Component> content, juce::Point<int> contentSize,
                             float margin, float largestScale)
{
    closeOverlay();
    // The close request is posted, so it may run after this overlay was replaced: it closes only its own.
    auto self = std::make_shared<juce::Component::SafePointer<orbel::GlassOverlay>>();
    auto closeRequest = [this, self]
    { closeLater([self](SolkEditor& editor) { editor.closeOverlayIfOpen(self->getComponent()); }); };
    // The shared SafePointer has to exist before the overlay, because the close request handed to
    // its constructor captures it; it is filled just after.
    overlay =
        std::make_unique<orbel::GlassOverlay>(view, std::move(content), contentSize, std::move(closeRequest));
    *self = overlay.get();
    // The opening time is kept for the double-click shield used when this overlay closes.
    overlayOpenedAt = juce::Time::getCurrentTime();
    view.addAndMakeVisible(*overlay);
    // What lies beyond the design in a window of another aspect is drawn from the design's edge.
    repaint();

    // The content is fitted inside the design less the margin but never scaled above largestScale;
    // with 0.8 the browser is shown at 80 percent at most, however roomy the design.
    const float scale = juce::jmin(largestScale, ((float)designWidth - margin) / (float)contentSize.x,
                                   ((float)designHeight - margin) / (float)contentSize.y);
    // Bounds are the design size divided by the scale, so after the scale transform the overlay
    // covers exactly the design; at scale 0.8 the bounds are 1.25 times the design.
    overlay->setBounds(0, 0, juce::roundToInt((float)designWidth / scale),
                       juce::roundToInt((float)designHeight / scale));
    overlay->setTransform(juce::AffineTransform::scale(scale));
    overlay->toFront(false);
    orbel::keptfocus::request(*overlay);
}

// An overlay that a click closes (a preset row, the close button) may have taken the first click of a double
// click: its second click must not reach the control under it.
void SolkEditor::closeOverlay()
{
    if (overlay != nullptr)
        doubleClickShield.shieldLastPressOn(*overlay, overlayOpenedAt);
    removeOverlay();
}

void SolkEditor::removeOverlay()
{
    if (overlay != nullptr)
    {
        view.removeChildComponent(overlay.get());
        overlay.reset();
        repaint();
    }
    // The typed pointers are cleared even when no overlay exists, so none outlives the content
    // overlay owned.
    presetBrowser = nullptr;
    aboutCard = nullptr;
    quickStart = nullptr;
    // The about card's stored update callback is discarded together with the card.
    pendingResult = nullptr;
}

void SolkEditor::closeOverlayIfOpen(const orbel::GlassOverlay* shown)
{
    // A null pointer, or one to content already replaced, is ignored.
    if (shown == nullptr || overlay.get() != shown)
        return;
    closeOverlay();
    // Keyboard focus goes back to the editor once the overlay is closed.
    orbel::keptfocus::request(*this);
}

void SolkEditor::showPresetBrowser(bool show)
{
    if (!show)
    {
        // Hiding closes only when the browser is the open overlay; another overlay stays.
        if (presetBrowser != nullptr)
            closeOverlay();
        return;
    }
    // Asking again for an open browser does nothing.
    if (presetBrowser != nullptr)
        return;

    auto& platform = processor.platform;
    auto callbacks = marqen::ui::presetCallbacks(processor, alertTeller());
    callbacks.onLoad = [&platform](const orbel::PresetBrowserItem& row)
    {
        // Rows of nonzero kind are user presets loaded from their file by name, and an empty name
        // loads nothing; kind 0 rows load the factory preset of that name's index.
        if (row.kind != 0)
        {
            if (row.name.isNotEmpty())
                platform.loadPresetFromFile(marqen::userPresetFile(row.name));
        }
        else
        {
            platform.loadFactoryPreset(marqen::factoryPresetIndex(row.name), true);
        }
    };
    // The contents live inside the editor's overlay, so their callbacks may hold the editor itself.
    callbacks.onSaveAs = [this] { showSaveAs(); };
    callbacks.editMeta = [this](const orbel::PresetBrowserItem& row) { showEditMeta(row.name); };
    // Like the overlay's own close, the browser's posted close closes only the browser that asked.
    auto self = std::make_shared<juce::Component::SafePointer<juce::Component>>();
    callbacks.onClose = [this, self]
    {
        closeLater(
            [self](SolkEditor& editor)
            {
                if (editor.presetBrowser != nullptr && self->getComponent() == editor.presetBrowser)
                    editor.closeOverlay();
            });
    };

    auto browser = std::make_unique<solk::ui::PresetBrowser>(std::move(callbacks));
    auto* shown = browser.get();
    *self = shown;
    openOverlay(std::move(browser), browserSize, 16.0f, 0.8f);
    // Set only after openOverlay, whose closeOverlay would otherwise clear it at once.
    presetBrowser = shown;
    orbel::keptfocus::request(*shown);
}

void SolkEditor::showAbout()
{
    if (aboutCard != nullptr)
        return;

    auto info = marqen::ui::aboutInfo();
    // The card's update check parks its result callback in pendingResult and starts a check
    // through link.
    info.checkForUpdates = [this](std::function<void(const juce::String&)> onResult)
    {
        pendingResult = std::move(onResult);
        link.checkNow();
    };
    info.openManual = [tell = alertTeller()] { marqen::ui::openManual(tell); };
    auto card = std::make_unique<orbel::AboutCard>(std::move(info));
    auto* shown = card.get();
    openOverlay(std::move(card), aboutCardSize, 24.0f, 0.85714287f);
    aboutCard = shown;
}

void SolkEditor::showQuickStart(bool show)
{
    if (!show)
    {
        if (quickStart != nullptr)
            closeOverlay();
        return;
    }
    if (quickStart != nullptr)
        return;

    auto& platform = processor.platform;
    const auto entries = marqen::listPresetEntries(processor.apvts);
    std::vector<marqen::ui::QuickStartPanel::Tile> tiles;
    for (const auto& preset : marqen::quickStartPresets())
        tiles.push_back(
            {preset.title, preset.description, factorySummary(entries, preset.name), preset.name});
    // The tile of the current preset is selected first; a preset not among the tiles starts on the
    // first tile.
    const int initialIndex = tileOfPreset(tiles, platform.getPresetName());

    marqen::ui::QuickStartPanel::Callbacks callbacks;
    // Picking a tile loads the factory preset of its key.
    callbacks.pick = [&platform](const juce::String& presetKey)
    { platform.loadFactoryPreset(marqen::factoryPresetIndex(presetKey), true); };
    // The posted close and browse-all act only while this panel is still the one open.
    auto self = std::make_shared<juce::Component::SafePointer<juce::Component>>();
    callbacks.browseAll = [this, self]
    {
        closeLater(
            [self](SolkEditor& editor)
            {
                if (editor.quickStart == nullptr || self->getComponent() != editor.quickStart)
                    return;
                // Closing first clears presetBrowser, so showPresetBrowser does not return early
                // and opens its own overlay.
                editor.closeOverlay();
                editor.showPresetBrowser(true);
            });
    };
    callbacks.close = [this, self]
    {
        closeLater(
            [self](SolkEditor& editor)
            {
                if (editor.quickStart != nullptr && self->getComponent() == editor.quickStart)
                    editor.closeOverlay();
            });
    };
    // The startup switch is read from the settings file each time, off by default.
    callbacks.getShowAtStartup = []
    { return orbel::settings::get()->getBoolValue("quickStartAtStartup", false); };
    callbacks.setShowAtStartup = [](bool showAtStartup) { setQuickStartAtStartup(showAtStartup); };

    auto panelContent = std::make_unique<marqen::ui::QuickStartPanel>(
        std::move(tiles), initialIndex, std::move(callbacks), marqen::ui::loadDrawable("wordmark_glass"));
    auto* shown = panelContent.get();
    *self = shown;
    openOverlay(std::move(panelContent), quickStartSize, 16.0f, 0.8f);
    quickStart = shown;
    orbel::keptfocus::request(*shown);
}
