#include "editor/SolkEditor.h"

#include "editor/AboutData.h"
#include "editor/ControlTooltip.h"
#include "editor/OnScreen.h"
#include "editor/UiScale.h"
#include "editor/XErrorRouting.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"
#include "services/SystemInfo.h"
#include "services/UpdateTexts.h"
#include "uikit/AccentColour.h"
#include "uikit/AlertDialogs.h"
#include "uikit/Juce7Compat.h"

namespace
{
constexpr int tickMs = 33;
constexpr int ticksPerPresetBarRefresh = 8;
constexpr int tooltipDelayMs = 700;

juce::String sourceTag(int source)
{
    if (source == 1)
        return "USER";
    if (source == 2)
        return "FILE";
    return "FACTORY";
}

juce::Rectangle<int> workAreaFor(juce::Component& editor)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = editor.isShowing() ? displays.getDisplayForRect(editor.getScreenBounds())
                                             : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1920, 1040);
}

void switchOffInGesture(juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr || parameter->getValue() < 0.5f)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(0.0f);
    parameter->endChangeGesture();
}
} // namespace

void setQuickStartAtStartup(bool value)
{
    auto* settings = orbel::settings::get();
    settings->setValue("quickStartAtStartup", value);
    settings->saveIfNeeded();
}

std::function<void()> act(SolkEditor& editor, std::function<void(SolkEditor&)> action)
{
    return [safe = juce::Component::SafePointer<SolkEditor>(&editor), action = std::move(action)]
    {
        if (auto* alive = safe.getComponent())
            action(*alive);
    };
}

SolkEditor::View::View()
{
    setOpaque(true);
}

void SolkEditor::View::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

SolkEditor::SolkEditor(SolkProcessor& p)
    : orbel::KeepsFocus<juce::AudioProcessorEditor>(p), processor(p),
      panel(p, [](const juce::String& key) { return controlTooltip(key); }),
      menuTips(tooltipLook, tooltipDelayMs)
{
    marqen::ui::routeOwnXErrors();
    orbel::setAccentColour(juce::Colour(0xffe8622c));
    setLookAndFeel(&menuLook);
    juce::LookAndFeel::setDefaultLookAndFeel(&menuLook);
    setTooltipsVisible(orbel::settings::get()->getBoolValue("tooltips", true));
    topBar.setLogos(marqen::ui::loadDrawable("monogram"), marqen::ui::loadDrawable("wordmark_toolbar"));
    bindTopBarAndPanel();

    view.addAndMakeVisible(topBar);
    view.addAndMakeVisible(panel);
    addAndMakeVisible(view);
    addChildComponent(doubleClickShield);

    auto& platform = processor.platform;
    platform.changes.addChangeListener(this);
    processor.undoManager.addChangeListener(this);
    platform.midiLearn.addChangeListener(this);
    bindUpdateLink();
    settingsTeller = orbel::settings::tellWhenChangesWait(alertTeller());

    setWantsKeyboardFocus(true);
    setResizable(true, true);
    layoutEditor();
    applyUiScale(platform.uiScale.load(), true);
    refreshPresetBar();
    refreshMidiLearn();
    link.opened();
    startTimer(tickMs);
    offerQuickStartAtStartup();
}

SolkEditor::~SolkEditor()
{
    stopTimer();
    switchOffInGesture(processor.apvts.getParameter("delta"));
    switchOffInGesture(processor.apvts.getParameter("sclisten"));

    processor.platform.changes.removeChangeListener(this);
    processor.undoManager.removeChangeListener(this);
    processor.platform.midiLearn.removeChangeListener(this);

    removeOverlay();
    fileChooser.reset();
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel(nullptr);
    tooltipWindow.reset();

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &menuLook)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void SolkEditor::bindTopBarAndPanel()
{
    auto& platform = processor.platform;
    topBar.onPrev = [&platform] { platform.step(-1); };
    topBar.onNext = [&platform] { platform.step(1); };
    topBar.onDefault = [&platform] { platform.loadFactoryPreset(0, false); };
    topBar.onSave = [this] { savePreset(); };
    topBar.onSaveAs = [this] { showSaveAs(); };
    topBar.onUndo = [&platform] { platform.undo(); };
    topBar.onRedo = [&platform] { platform.redo(); };
    topBar.onSlot = [&platform](int slot) { platform.selectSlot(slot); };
    topBar.onCopy = [this] { copySlotToOther(); };
    topBar.onMenu = [this] { showMainMenu(); };
    topBar.onName = [this] { showPresetBrowser(presetBrowser == nullptr); };
    topBar.onBadge = [this] { badgeClicked(); };
    panel.onControlMenu = [this](const juce::String& parameterID) { showControlMenu(parameterID); };
    panel.onLogoClick = [this] { showQuickStart(true); };
}

void SolkEditor::bindUpdateLink()
{
    link.onUpdateStateChanged = [this]
    {
        refreshPresetBar();
        if (aboutCard != nullptr)
            aboutCard->refresh();
    };
    link.onUpdateAvailable = [this](const orbel::online::UpdateInfo& info)
    {
        if (auto receiver = std::exchange(pendingResult, nullptr))
            receiver("Version " + info.latest + " is available.");
        orbel::showUpdateAlert(this, &menuLook, info);
    };
    link.onMessage = [this](const juce::String& text)
    {
        if (auto receiver = std::exchange(pendingResult, nullptr))
            receiver(text);
        else
            showAlert(text);
    };
}

// The quick start opens with the editor at the first start and whenever "show at startup" is ticked. A host
// may create editors that it never shows, only to learn that there is one: the quick start waits until the
// editor is on screen, and only then counts as seen.
void SolkEditor::offerQuickStartAtStartup()
{
    auto* settings = orbel::settings::get();
    quickStartDue =
        !settings->containsKey("quickStartAtStartup") || settings->getBoolValue("quickStartAtStartup", false);
}

void SolkEditor::showDueQuickStartOnScreen()
{
    if (!quickStartDue || !marqen::ui::isOnScreen(*this))
        return;
    quickStartDue = false;
    if (overlay != nullptr)
        return;
    showQuickStart(true);
    if (!orbel::settings::get()->containsKey("quickStartAtStartup"))
        setQuickStartAtStartup(false);
}

void SolkEditor::copySlotToOther()
{
    processor.platform.copySlotToOther();
    topBar.showCopied();
}

void SolkEditor::paint(juce::Graphics& g)
{
    g.fillAll(menuLook.findColour(juce::ResizableWindow::backgroundColourId));
}

// In a window of another aspect the scaled design does not reach the window's right or bottom side. The rest
// of the window takes the design's own last whole column or row of pixels, drawn out over it, so that no band
// of another colour shows; the corner grip is drawn again over its part of the bands.
void SolkEditor::paintOverChildren(juce::Graphics& g)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto shown = (view.getLocalBounds().toFloat().transformedBy(view.getTransform()) * pixelScale);
    const auto right = (int)std::floor(shown.getRight()), bottom = (int)std::floor(shown.getBottom());
    const auto beyondX = (float)right / pixelScale, beyondY = (float)bottom / pixelScale;
    const auto bounds = getLocalBounds().toFloat();
    const auto rightBand = bounds.withLeft(beyondX), bottomBand = bounds.withTop(beyondY);
    juce::RectangleList<int> bands;
    bands.add(rightBand.getSmallestIntegerContainer());
    bands.add(bottomBand.getSmallestIntegerContainer());
    const juce::Graphics::ScopedSaveState onlyTheBands(g);
    if (right <= 0 || bottom <= 0 || !g.reduceClipRegion(bands))
        return;
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    const auto lastColumn = viewPixels({right - 1, 0, 1, bottom}, pixelScale);
    const auto lastRow = viewPixels({0, bottom - 1, right, 1}, pixelScale);
    g.drawImage(lastColumn, rightBand.withBottom(beyondY), juce::RectanglePlacement::stretchToFit);
    g.drawImage(lastRow, bottomBand.withRight(beyondX), juce::RectanglePlacement::stretchToFit);
    g.drawImage(lastColumn.getClippedImage({0, bottom - 1, 1, 1}), rightBand.withTop(beyondY),
                juce::RectanglePlacement::stretchToFit);

    if (resizableCorner != nullptr && resizableCorner->isVisible())
    {
        g.setOrigin(resizableCorner->getPosition());
        resizableCorner->paintEntireComponent(g, false);
    }
}

juce::Image SolkEditor::viewPixels(juce::Rectangle<int> area, float pixelScale)
{
    juce::Image pixels(juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics painter(pixels);
    painter.addTransform(view.getTransform().scaled(pixelScale).translated(-area.getPosition().toFloat()));
    view.paintEntireComponent(painter, true);
    return pixels;
}

void SolkEditor::layoutEditor()
{
    view.setBounds(0, 0, designWidth, designHeight);
    topBar.setBounds(0, 0, designWidth, 40);
    panel.setBounds(0, 0, 1200, 359);
    panel.setTransform(juce::AffineTransform::scale(0.8333333f).translated(0.0f, 40.0f));

    const juce::ScopedValueSetter<bool> layingOut(inLayout, true);
    setResizeLimits(750, 254, 2000, 678);
    getConstrainer()->setFixedAspectRatio((double)designWidth / (double)designHeight);
}

void SolkEditor::applyUiScale(float scale, bool fitToScreen)
{
    auto s = marqen::ui::clampUiScale(scale);
    if (fitToScreen && s > 1.0f)
        s = marqen::ui::fitUiScale(s, workAreaFor(*this));
    uiScale = s;
    view.setTransform(juce::AffineTransform::scale(s));

    const juce::ScopedValueSetter<bool> layingOut(inLayout, true);
    setSize(juce::roundToInt(s * (float)designWidth), juce::roundToInt(s * (float)designHeight));
    view.repaint();
}

// A host or a window manager may give the editor a size of another aspect (a window clamped to the
// screen, a host that sizes its window without asking the editor). The design then takes the largest scale
// at which it fits, and the editor's background fills the rest, so that every pixel of the window is the
// editor's.
// Only a size the editor has on screen, once it has taken its own size there, is the user's or the host's
// choice. Hosts size a window they are still filling (a provisional size, clamped to the editor's limits),
// also in the moment it comes on screen, before the editor has run there (a host whose thread is slow to come
// back to its loop on a busy machine): the design follows it, but the UI scale stays, and the editor takes
// its own size again, never asking the host for the provisional one.
void SolkEditor::resized()
{
    const int w = getWidth();
    if (w <= 0)
        return;
    auto s = (float)w / (float)designWidth;
    if (juce::roundToInt(s * (float)designHeight) > getHeight() + 1)
        s = (float)getHeight() / (float)designHeight;
    view.setTransform(juce::AffineTransform::scale(s));
    // A size outside the editor's limits is a passing state of the window system (a host's window that holds
    // the editor at 1 x 1 until it sizes it), never a size the user chose.
    if (inLayout || std::abs(s - uiScale) <= 0.0001f || !marqen::ui::isUiScaleChoice(s) ||
        !scaleFittedOnScreen || !marqen::ui::isOnScreen(*this))
        return;
    uiScale = s;
    processor.platform.setUiScale(s);
}

void SolkEditor::parentHierarchyChanged()
{
    if (!scaleRecheckPosted && getPeer() != nullptr)
    {
        scaleRecheckPosted = true;
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<SolkEditor>(this)]
            {
                if (auto* editor = safe.getComponent())
                    editor->fitScaleOnceOnScreen();
            });
    }
    if (orbel::wrapperTypeName(processor) == "CLAP")
        pinHostWindowScale();
}

// The first time the editor is on screen, its scale is fitted again to the display it is actually on, and
// it takes back its own size from whatever size its host gave it before.
void SolkEditor::fitScaleOnceOnScreen()
{
    if (scaleFittedOnScreen || !scaleRecheckPosted || !marqen::ui::isOnScreen(*this))
        return;
    scaleFittedOnScreen = true;
    applyUiScale(uiScale, true);
}

// Some CLAP hosts hand the editor a window whose scale the framework would guess from the display; the
// editor scales itself, so the host window keeps 1.0.
void SolkEditor::pinHostWindowScale()
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || top == this)
        return;
    auto* peer = top->getPeer();
    if (peer == nullptr || orbel::compat::hasCustomPlatformScaleFactor(*peer))
        return;
    orbel::compat::setCustomPlatformScaleFactor(*peer, 1.0f);
    peer->setBounds(top->getBounds(), false);
}

bool SolkEditor::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (!modifiers.isCommandDown())
        return false;
    const auto character = juce::CharacterFunctions::toUpperCase((juce::juce_wchar)key.getKeyCode());
    const bool shift = modifiers.isShiftDown();
    auto& platform = processor.platform;
    if (character == 'Z')
    {
        shift ? platform.redo() : platform.undo();
        return true;
    }
    if (character == 'Y' && !shift)
    {
        platform.redo();
        return true;
    }
    if (character == 'C' && shift)
    {
        copySlotToOther();
        return true;
    }
    return false;
}

void SolkEditor::timerCallback()
{
    ++tickCount;
    fitScaleOnceOnScreen();
    showDueQuickStartOnScreen();
    if (processor.platform.midiLearn.learnTargetId().isNotEmpty())
        panel.repaint();
    if (tickCount % ticksPerPresetBarRefresh == 0)
        refreshPresetBar();
}

void SolkEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &processor.platform.midiLearn)
    {
        refreshMidiLearn();
        return;
    }
    refreshPresetBar();
    if (source == &processor.platform.changes && presetBrowser != nullptr)
        presetBrowser->repaint();
}

void SolkEditor::refreshPresetBar()
{
    const auto info = processor.platform.getPresetInfo();
    topBar.setPreset(info.name, sourceTag(info.source));
    topBar.setUndoRedo(processor.platform.canUndo(), processor.platform.canRedo());
    topBar.setSlot(info.slot,
                   juce::String::fromUTF8(info.slot == 0 ? "A \xe2\x86\x92 B" : "B \xe2\x86\x92 A"));

    auto& checker = orbel::online::updateChecker();
    topBar.setBadge(orbel::online::updateBadgeText(checker.isUpdateAvailable(), checker.getInfo()));
}

void SolkEditor::refreshMidiLearn()
{
    auto& midiLearn = processor.platform.midiLearn;
    panel.setMappedControls(midiLearn.learnTargetId(), midiLearn.mappings());
    panel.repaint();
}

void SolkEditor::setTooltipsVisible(bool on)
{
    if (on && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<orbel::ControlTipWindow>(*this, tooltipDelayMs);
        tooltipWindow->setLookAndFeel(&tooltipLook);
        tooltipWindow->setAlwaysOnTop(true);
    }
    else if (!on && tooltipWindow != nullptr)
    {
        tooltipWindow->setLookAndFeel(nullptr);
        tooltipWindow.reset();
    }
}

void SolkEditor::closeLater(std::function<void(SolkEditor&)> action)
{
    juce::MessageManager::callAsync(act(*this, std::move(action)));
}
