/*
 * Declares the front-panel component, which owns its knobs and crops, animates its meter from the
 * processor's levels, and draws a panel picture scaled from 1200 x 359 units. Public calls let an
 * owner find a control by parameter ID, open its value bubble, and show the MIDI-learn target and
 * the mapped controls. The owner also supplies callbacks for a control's right-click menu and for
 * a click on the logo. The layout, calibration and painting members are defined in separate
 * sources that share the private state declared here.
 */
#pragma once

#include "editor/AssetStore.h"
#include "editor/ValueBubble.h"
#include "processor/MidiLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class SolkProcessor;

namespace solk::ui
{
class PanelControl;
class FilmKnob;
class CropControl;
} // namespace solk::ui

namespace marqen::ui
{
// The front panel under the top bar: the still panel picture with the film-strip knobs, the keys and lamps
// cut from the art, the meter needle with its glow or bypass veil, the live SC HPF caption and the MIDI-learn
// marks laid over it. It works in the 1200 x 359 units of the 1x panel picture.
class SolkPanel : public juce::Component, private juce::Timer
{
  public:
    SolkPanel(SolkProcessor& processor, std::function<juce::String(const juce::String&)> tooltipFor);
    ~SolkPanel() override;

    solk::ui::PanelControl* controlFor(const juce::String& parameterID) const;
    void showBubbleFor(const juce::String& parameterID);
    void setMappedControls(const juce::String& learnTargetID, const std::vector<CcMapping>& mappings);
    juce::String hpfCaption() const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    std::function<void(const juce::String&)> onControlMenu;
    std::function<void()> onLogoClick;

  private:
    friend struct SolkPanelTestAccess;

    void timerCallback() override;
    solk::ui::FilmKnob* addKnob(const juce::String& parameterID);
    solk::ui::CropControl* addCrop(const juce::String& cropName, const juce::String& parameterID);
    void addColourAndRatioCrops();
    void addMeterViewCrops();
    void addSwitchCrops();
    void addClipLamp();
    void wireCommon(solk::ui::PanelControl& control, const juce::String& parameterID, bool registerById);
    void clickSidechainFilter();
    void tick(double dt);
    void readLayout();
    void readNeedle(const juce::var& needle);
    void readCaptionRegions(const juce::var& root);
    static juce::Rectangle<float> readRegions(const juce::var& value);
    float degreesForDb(float db) const;
    int needleFrame() const;
    void setMeterView(int view);
    float rawValue(const juce::String& parameterID) const;
    juce::RangedAudioParameter* parameterFor(const juce::String& parameterID) const;
    void paintCaption(juce::Graphics& g, const juce::Image& panelImage);
    void paintNeedle(juce::Graphics& g, float scale);
    void paintLearnMarks(juce::Graphics& g);
    void collectPictures();
    void holdPicturesAt(float scale);

    SolkProcessor& processor;
    std::function<juce::String(const juce::String&)> tooltipFor;
    solk::ui::ValueBubble bubble;
    // Owns every control. The other pointers to controls point into this list.
    std::vector<std::unique_ptr<solk::ui::PanelControl>> controls;
    // Parameter ID to control, for knobs and single-parameter keys only. A lookup returns the
    // first match.
    std::vector<std::pair<juce::String, solk::ui::PanelControl*>> controlsById;
    solk::ui::CropControl* clipLamp = nullptr;
    juce::Rectangle<float> needleArea;
    juce::Rectangle<float> logoArea{50.0f, 45.0f, 132.0f, 68.0f};
    juce::Rectangle<float> captionArea;
    juce::Rectangle<float> captionPatchArea;
    juce::Image patchImage;
    juce::Rectangle<int> patchSource;
    // dB to needle degree pairs, sorted by dB, for piecewise interpolation. When empty, the range
    // below is used linearly.
    std::vector<std::pair<float, float>> dbToDegrees;
    float degreeStart = -42.0f, degreeEnd = 42.0f;
    // Number of frames in the needle strip. 0 turns the needle off.
    int needleFrames = 0;
    // Smoothed meter value on the 0 to 20 scale.
    float needleDb = 0.0f;
    // Bypass fade, from 0.15 to 1.
    float activity = 1.0f;
    // Input glow, from -0.15 to 0.15.
    float glow = 0.0f;
    float inputLevelDb = -60.0f;
    bool showOutput = false;
    bool clipLit = false;
    // Filter index restored when the sidechain filter key turns the filter back on.
    int lastHpfIndex = 3;
    juce::String learnTarget;
    juce::String shownCaption;
    std::vector<CcMapping> mappedControls;
    // Set in the constructor before the timer starts.
    double lastTickMs;
    std::vector<AssetStore::Picture> pictures;
    // Holds the pictures at the current paint scale. picturesReady tracks whether the timer has
    // finished preparing them.
    AssetStore::Lease pictureLease;
    bool picturesReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolkPanel)
};
} // namespace marqen::ui
