/*
 * Builds the front panel's controls and animates them. The constructor makes the knobs and cut-out
 * crops from the asset store's placement specs. Each control reaches its parameter through a
 * lookup done at call time. It then reads the layout and collects the pictures, in that order,
 * because the picture list needs the needle size from the layout and the finished control list. A
 * 16 ms timer calls tick, which eases the needle, the bypass fade and the input glow toward the
 * processor's atomic values, refreshes each control, and repaints only the regions that changed.
 * Keys that change parameters wrap the change in begin/end gestures.
 */
#include "editor/SolkPanel.h"

#include "editor/AssetStore.h"
#include "editor/CropControl.h"
#include "editor/FilmKnob.h"
#include "processor/SolkProcessor.h"

#include <cmath>

namespace marqen::ui
{
namespace
{
constexpr int tickIntervalMs = 16;
// Needle time constants in seconds: it rises fast and falls slowly. At a 16 ms tick the rise
// factor is about 0.80 and the fall factor about 0.052.
constexpr float needleRiseSeconds = 0.010f;
constexpr float needleFallSeconds = 0.300f;
constexpr float bypassFadeSeconds = 0.3f;
// Lowest activity a full bypass fades to; it dims the crops and darkens the needle veil.
constexpr float bypassedActivity = 0.15f;
constexpr float glowSmoothingSeconds = 0.2f;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Exponential smoothing weight for one step of dt seconds. A dt of 0 gives 0, so nothing moves; a
// dt much larger than the time constant gives nearly 1.
float smoothingFactor(double dt, float timeConstant)
{
    return 1.0f - (float)std::exp(-dt / timeConstant);
}
} // namespace

SolkPanel::SolkPanel(SolkProcessor& p, std::function<juce::String(const juce::String&)> tooltips)
    : processor(p), tooltipFor(std::move(tooltips))
{
    jassert(tooltipFor);
    // In builds without the assertion, a missing tooltip source is replaced by one that returns
    // empty strings, so later calls never invoke an empty function.
    if (!tooltipFor)
        tooltipFor = [](const juce::String&) { return juce::String(); };
    setOpaque(true);
    AssetStore::instance();

    for (const char* id : {"input", "ratio", "punch", "release", "output", "mix"})
        addKnob(id);
    addColourAndRatioCrops();
    addMeterViewCrops();
    addSwitchCrops();
    addClipLamp();
    // The layout must be read before collectPictures, which sizes the needle picture from
    // needleFrames and needleArea. The controls must already exist because collectPictures asks
    // each of them for its pictures.
    readLayout();
    collectPictures();
    addChildComponent(bubble);

    lastTickMs = nowMs();
    // A zero-length tick leaves the needle and the fade where they are, but it sets the clip lamp,
    // the control states and the caption before the first paint.
    tick(0.0);
    startTimer(tickIntervalMs);
}

SolkPanel::~SolkPanel()
{
    // Stopped here so that no callback runs while this class's members are being destroyed, before
    // the Timer base goes away.
    stopTimer();
}

juce::RangedAudioParameter* SolkPanel::parameterFor(const juce::String& parameterID) const
{
    // An empty ID, as used by the meter-view keys and the clip lamp, yields no parameter without a
    // lookup.
    return parameterID.isEmpty() ? nullptr : processor.apvts.getParameter(parameterID);
}

float SolkPanel::rawValue(const juce::String& parameterID) const
{
    const auto* value = processor.apvts.getRawParameterValue(parameterID);
    // An unknown ID reads as 0, which makes choice keys show index 0 and bypass read as off.
    return value != nullptr ? value->load() : 0.0f;
}

void SolkPanel::wireCommon(solk::ui::PanelControl& control, const juce::String& parameterID,
                           bool registerById)
{
    control.bubble = &bubble;
    // The ID is captured by value, so the menu callback still names the right parameter after this
    // call returns.
    control.onRightClick = [this, parameterID](solk::ui::PanelControl&)
    {
        if (onControlMenu)
            onControlMenu(parameterID);
    };
    control.setTooltip(tooltipFor(parameterID));
    // Only registered controls can be found by controlFor, and so only they get a value bubble or
    // learn marks.
    if (registerById)
        controlsById.emplace_back(parameterID, &control);
}

solk::ui::FilmKnob* SolkPanel::addKnob(const juce::String& parameterID)
{
    const auto* found = AssetStore::instance().findKnobSpec(parameterID);
    // A missing spec falls back to a default-constructed placement instead of failing.
    const auto placement = found != nullptr ? *found : AssetStore::KnobSpec{};
    auto knob = std::make_unique<solk::ui::FilmKnob>(
        placement, [this, parameterID] { return parameterFor(parameterID); }, &processor.undoManager);
    knob->setBounds(placement.bounds.getSmallestIntegerContainer());
    wireCommon(*knob, parameterID, true);
    // Step sizes for value changes. The other knobs keep the control's own default step.
    if (parameterID == "mix" || parameterID == "punch" || parameterID == "release")
        knob->valueStep = 1.0f;
    else if (parameterID == "input" || parameterID == "output")
        knob->valueStep = 0.1f;
    if (parameterID == "output")
        knob->detents = {0.5f};

    auto* added = knob.get();
    addAndMakeVisible(*added);
    controls.push_back(std::move(knob));
    return added;
}

solk::ui::CropControl* SolkPanel::addCrop(const juce::String& cropName, const juce::String& parameterID)
{
    const auto* found = AssetStore::instance().findStateCrop(cropName);
    const auto placement = found != nullptr ? *found : AssetStore::CropSpec{};
    auto crop = std::make_unique<solk::ui::CropControl>(
        placement, [this, parameterID] { return parameterFor(parameterID); }, &processor.undoManager);
    crop->setBounds(placement.bounds.getSmallestIntegerContainer());
    crop->bubble = &bubble;
    // Dims with the bypass fade through activity. The IN key and the clip lamp clear this so they
    // stay at full strength.
    crop->opacity = [this] { return activity; };
    if (parameterID.isNotEmpty())
        wireCommon(*crop, parameterID, parameterID != "colour" && parameterID != "ratio");

    auto* added = crop.get();
    addAndMakeVisible(*added);
    controls.push_back(std::move(crop));
    return added;
}

void SolkPanel::addColourAndRatioCrops()
{
    const auto addChoiceCrops =
        [this](const juce::String& parameterID, std::initializer_list<const char*> names)
    {
        // The position in the name list is the parameter value the crop stands for. For example,
        // r_8 is index 2 of ratio.
        int index = 0;
        for (const char* name : names)
        {
            auto* crop = addCrop(name, parameterID);
            // Lit when the rounded raw value equals this crop's index, so exactly one crop per
            // choice lights for a whole-number value.
            crop->isOn = [this, parameterID, index]
            { return juce::roundToInt(rawValue(parameterID)) == index ? 1 : 0; };
            crop->onClick = [this, crop, parameterID, index](const juce::MouseEvent&)
            {
                auto* parameter = parameterFor(parameterID);
                if (parameter == nullptr)
                    return;
                const auto& range = parameter->getNormalisableRange();
                crop->beginGesture();
                // The index is snapped to the parameter's legal range before it is normalised, so
                // an index past the range selects the nearest legal choice.
                crop->setValue(range.convertTo0to1(range.snapToLegalValue((float)index)));
                crop->endGesture();
            };
            ++index;
        }
    };
    addChoiceCrops("colour", {"k_clean", "k_h2", "k_h3"});
    addChoiceCrops("ratio", {"r_2", "r_4", "r_8", "r_10", "r_slam"});
}

void SolkPanel::addMeterViewCrops()
{
    int index = 0;
    for (const char* name : {"k_gr", "k_out"})
    {
        auto* crop = addCrop(name, {});
        // Index 0 (k_gr) is lit when showing gain reduction, index 1 (k_out) when showing output.
        // The view is panel state, not a parameter.
        crop->isOn = [this, index] { return (showOutput ? 1 : 0) == index ? 1 : 0; };
        crop->onClick = [this, index](const juce::MouseEvent&) { setMeterView(index); };
        crop->setTooltip(tooltipFor("meterview"));
        ++index;
    }
}

void SolkPanel::addSwitchCrops()
{
    addCrop("k_autogain", "autogain");

    auto* filter = addCrop("k_schpf", "schpf");
    // The key lights for any filter setting above 0, and clicking toggles between off and the last
    // used setting.
    filter->isOn = [this] { return juce::roundToInt(rawValue("schpf")) > 0 ? 1 : 0; };
    filter->onClick = [this](const juce::MouseEvent&) { clickSidechainFilter(); };

    auto* delta = addCrop("k_delta", "delta");
    delta->onClick = [this](const juce::MouseEvent&)
    { processor.setListenMode("delta", rawValue("delta") < 0.5f); };

    auto* in = addCrop("k_in", "bypass");
    // Inverted: the IN key is lit while the plugin is not bypassed.
    in->isOn = [this] { return rawValue("bypass") >= 0.5f ? 0 : 1; };
    in->onClick = [this, in](const juce::MouseEvent&)
    {
        in->beginGesture();
        // Writes normalised 0 or 1 to toggle bypass as one gesture.
        in->setValue(rawValue("bypass") >= 0.5f ? 0.0f : 1.0f);
        in->endGesture();
    };
    in->opacity = nullptr;
}

void SolkPanel::addClipLamp()
{
    clipLamp = addCrop("clip", {});
    // Follows clipLit, which tick sets from the processor's clip hold time.
    clipLamp->isOn = [this] { return clipLit ? 1 : 0; };
    clipLamp->onClick = [](const juce::MouseEvent&) {};
    clipLamp->opacity = nullptr;
    // Given an empty click handler and the normal cursor, so the lamp behaves as an indicator.
    clipLamp->setMouseCursor(juce::MouseCursor::NormalCursor);
    clipLamp->setTooltip(tooltipFor("clip"));
}

void SolkPanel::clickSidechainFilter()
{
    auto* parameter = parameterFor("schpf");
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // Reads the current index from the normalised value. The value is clamped first, so any
    // out-of-range value still maps to a legal index.
    const int current = juce::roundToInt(
        range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter->getValue()))));
    int target = 0;
    // Turning on restores the last index, at least 1. Turning off first remembers the current
    // index. For example, clicking at index 4 stores 4 and sets 0, and the next click sets 4
    // again.
    if (current <= 0)
        target = juce::jmax(1, lastHpfIndex);
    else
        lastHpfIndex = current;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue((float)target)));
    parameter->endChangeGesture();
}

void SolkPanel::setMeterView(int view)
{
    showOutput = view == 1;
    // Refreshes every control at once so the two view keys swap their lit state without waiting
    // for the next tick.
    for (auto& control : controls)
        control->updateFromParameter();
}

solk::ui::PanelControl* SolkPanel::controlFor(const juce::String& parameterID) const
{
    for (const auto& [id, control] : controlsById)
        if (id == parameterID)
            return control;
    return nullptr;
}

void SolkPanel::showBubbleFor(const juce::String& parameterID)
{
    auto* control = controlFor(parameterID);
    auto* parameter = processor.apvts.getParameter(parameterID);
    // Needs both a registered control and a parameter; otherwise the call does nothing.
    if (control != nullptr && parameter != nullptr)
        bubble.typeIn(*control, control->bubbleArea(), *parameter);
}

void SolkPanel::setMappedControls(const juce::String& learnTargetID, const std::vector<CcMapping>& mappings)
{
    learnTarget = learnTargetID;
    mappedControls = mappings;
    // Repaints the whole panel because the learn marks are drawn over every child.
    repaint();
}

juce::String SolkPanel::hpfCaption() const
{
    static constexpr int frequencies[] = {0, 30, 60, 120, 200, 250};
    const int index = juce::roundToInt(rawValue("schpf"));
    if (index <= 0)
        return "OFF";
    // Index 0 or below reads OFF, and indices above 5 clamp to the last entry. For example, 3
    // gives "120 Hz" and 9 gives "250 Hz".
    return juce::String(frequencies[juce::jmin(index, 5)]) + " Hz";
}

void SolkPanel::mouseMove(const juce::MouseEvent& e)
{
    // logoArea is in panel units, the same coordinates as this component.
    const bool overLogo = logoArea.contains(e.position);
    setMouseCursor(overLogo ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SolkPanel::mouseDown(const juce::MouseEvent& e)
{
    // Right-clicks on the logo are ignored.
    if (logoArea.contains(e.position) && !e.mods.isRightButtonDown() && onLogoClick)
        onLogoClick();
}

void SolkPanel::timerCallback()
{
    const double now = nowMs();
    // Elapsed time in seconds, capped at 0.1, so a stalled timer moves the needle and fades by at
    // most one tenth of a second's worth.
    tick(juce::jlimit(0.0, 0.1, (now - lastTickMs) * 0.001));
    lastTickMs = now;
    if (pictureLease.isHeld() && !picturesReady)
        picturesReady = AssetStore::instance().prepareLeasedInSlices();
}

void SolkPanel::tick(double dt)
{
    // Both views map onto a 0 to 20 scale: gain reduction as is, and output shifted by 20, so -20
    // dB reads 0 and 0 dB reads 20.
    const float target =
        juce::jlimit(0.0f, 20.0f, showOutput ? processor.outputDb.load() + 20.0f : processor.grDb.load());
    const float oldNeedle = needleDb, oldGlow = glow, oldActivity = activity;
    needleDb +=
        (target - needleDb) * smoothingFactor(dt, target > needleDb ? needleRiseSeconds : needleFallSeconds);

    // Linear fade covering the whole 1 to 0.15 range in 0.3 s. At 16 ms a tick moves about 0.045.
    const float step = (float)dt / bypassFadeSeconds * (1.0f - bypassedActivity);
    if (rawValue("bypass") >= 0.5f)
        activity = juce::jmax(activity - step, bypassedActivity);
    else
        activity = juce::jmin(activity + step, 1.0f);

    inputLevelDb += (processor.inputDb.load() - inputLevelDb) * smoothingFactor(dt, glowSmoothingSeconds);
    // Input level mapped to a glow of -0.15 to 0.15: -23 dB gives 0, -6 dB or more gives 0.15, and
    // -40 dB or less gives -0.15.
    glow = juce::jlimit(-1.0f, 1.0f, (inputLevelDb + 23.0f) / 17.0f) * 0.15f;
    clipLit = processor.clipHoldUntilMs.load() > nowMs();

    for (auto& control : controls)
        control->updateFromParameter();

    if (std::abs(needleDb - oldNeedle) > 0.002f || std::abs(glow - oldGlow) > 0.001f ||
        activity != oldActivity)
        repaint(needleArea.getSmallestIntegerContainer().expanded(2));
    if (learnTarget.isNotEmpty())
        repaint();
    const auto caption = hpfCaption();
    // The caption area is repainted only when its text changes.
    if (caption != shownCaption)
    {
        shownCaption = caption;
        repaint(captionArea.getSmallestIntegerContainer().expanded(2));
    }
}
} // namespace marqen::ui
