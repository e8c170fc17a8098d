#pragma once

#include "editor/PresetBrowser.h"
#include "editor/QuickStartPanel.h"
#include "editor/SolkPanel.h"
#include "services/EditorLink.h"
#include "services/Settings.h"
#include "uikit/AboutCard.h"
#include "uikit/ControlTipWindow.h"
#include "uikit/DoubleClickShield.h"
#include "uikit/GlassOverlay.h"
#include "uikit/KeepsFocus.h"
#include "uikit/MenuLook.h"
#include "uikit/MenuTips.h"
#include "uikit/PresetMetaPlate.h"
#include "uikit/TakesKeyboardWhenShown.h"
#include "uikit/TooltipLook.h"
#include "uikit/TopBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class SolkProcessor;

// The plug-in's editor window: the top bar and the main panel drawn in a 1000 x 339 design, scaled as a
// whole between 0.75 and 2.0, with the menus, the preset dialogs and one modal overlay at a time.
class SolkEditor : public orbel::KeepsFocus<juce::AudioProcessorEditor>,
                   public juce::ChangeListener,
                   public juce::Timer
{
  public:
    explicit SolkEditor(SolkProcessor& processor);
    ~SolkEditor() override;

    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    // The design-size content: the top bar, the panel and the overlay, shown through one scale transform.
    class View : public juce::Component
    {
      public:
        View();
        void paint(juce::Graphics& g) override;
    };

    static constexpr int designWidth = 1000;
    static constexpr int designHeight = 339;
    static constexpr float minScale = 0.75f;
    static constexpr float maxScale = 2.0f;

    // Window and scale
    void layoutEditor();
    void applyUiScale(float scale, bool fitToScreen);
    void refreshPresetBar();
    void refreshMidiLearn();
    void setTooltipsVisible(bool on);
    // Runs the action on a later turn of the message loop, if the editor still exists then.
    void closeLater(std::function<void(SolkEditor&)> action);

    // Overlays
    void openOverlay(std::unique_ptr<juce::Component> content, juce::Point<int> contentSize, float margin,
                     float largestScale);
    void closeOverlay();
    void showPresetBrowser(bool show);
    void showAbout();
    void showQuickStart(bool show);

    // Menus
    juce::PopupMenu buildMainMenu();
    void showMainMenu();
    void badgeClicked();
    juce::PopupMenu buildControlMenu(const juce::String& parameterID);
    void showControlMenu(const juce::String& parameterID);

    // Preset dialogs
    void showSaveAs();
    void savePreset();
    void showEditMeta(const juce::String& presetName);
    void loadPresetFile();
    void savePresetFile();
    void showAlert(const juce::String& message);
    // Shows its message in an alert over this editor while the editor exists.
    std::function<void(const juce::String&)> alertTeller();
    // The file the save dialog proposes for a preset of that name.
    static juce::File proposedPresetFile(const juce::String& presetName);

  private:
    friend struct SolkEditorTestAccess;
    friend struct SolkEditorDialogTestAccess;

    void bindTopBarAndPanel();
    void bindUpdateLink();
    void offerQuickStartAtStartup();
    void showDueQuickStartOnScreen();
    void copySlotToOther();
    void pinHostWindowScale();
    void fitScaleOnceOnScreen();
    // The pixels of the view in that area of the editor's physical pixels, as the editor paints them.
    juce::Image viewPixels(juce::Rectangle<int> area, float pixelScale);
    // Closes the overlay and takes the focus back, unless another overlay has replaced that one.
    void closeOverlayIfOpen(const orbel::GlassOverlay* shown);
    void removeOverlay();
    // False when the save was refused and the values need correcting, or when the replace question was
    // asked: the plate stays open until REPLACE has saved.
    bool saveAsWith(const juce::String& name, const juce::String& category, const juce::StringArray& tags,
                    const juce::String& description, bool replace,
                    juce::Component::SafePointer<orbel::PresetMetaPlate> plate = {});

    // Parts of the main menu and the control menu
    void addPresetRows(juce::PopupMenu& menu);
    void addViewRows(juce::PopupMenu& menu);
    void addSoundRows(juce::PopupMenu& menu);
    void addListenRows(juce::PopupMenu& menu);
    juce::PopupMenu::Item midiLearnRow();
    void addUpdateRows(juce::PopupMenu& menu);
    void addSupportRows(juce::PopupMenu& menu);
    void addLearnRows(juce::PopupMenu& menu, const juce::String& parameterID);

    // Preset files and the open browser
    void reloadPresetBrowser();
    void launchPresetFileChooser(const juce::String& title, const juce::File& start, int chooserFlags,
                                 void (SolkEditor::*onChosen)(const juce::File&));
    void openChosenPresetFile(const juce::File& file);
    void writeChosenPresetFile(const juce::File& file);
    void writePresetFile(const juce::File& file, bool replaceCompletedName);

    SolkProcessor& processor;
    orbel::MenuLook menuLook;
    orbel::TooltipLook tooltipLook;
    orbel::online::EditorLink link;
    View view;
    orbel::TopBar topBar{"SOLK"};
    marqen::ui::SolkPanel panel;
    std::unique_ptr<orbel::GlassOverlay> overlay;
    juce::Time overlayOpenedAt;
    orbel::DoubleClickShield doubleClickShield;
    solk::ui::PresetBrowser* presetBrowser = nullptr;
    orbel::AboutCard* aboutCard = nullptr;
    marqen::ui::QuickStartPanel* quickStart = nullptr;
    std::function<void(const juce::String&)> pendingResult;
    std::unique_ptr<orbel::ControlTipWindow> tooltipWindow;
    orbel::MenuTips menuTips;
    std::unique_ptr<juce::FileChooser> fileChooser;
    float uiScale = 1.0f;
    bool inLayout = false;
    bool scaleRecheckPosted = false;
    bool scaleFittedOnScreen = false;
    bool quickStartDue = false;
    // Tells this editor's user what the settings cannot tell a caller (changes waiting for another program).
    std::shared_ptr<orbel::settings::Teller> settingsTeller;
    int tickCount = 0;
    orbel::TakesKeyboardWhenShown keyboardWhenShown{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolkEditor)
};

// Wraps a menu action so that it runs only while the editor still exists.
std::function<void()> act(SolkEditor& editor, std::function<void(SolkEditor&)> action);

// Stores whether the quick-start panel opens with the editor.
void setQuickStartAtStartup(bool value);
