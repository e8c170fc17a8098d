/*
 * Builds and shows the right-click menu of one control: a header with its name, rows that depend
 * on the parameter's kind, the MIDI learn rows and, last, the control's help text as a passive
 * row. Choice parameters get one ticked row per choice, switches get Off and On, and any other
 * parameter gets a Default row and a row that opens the panel's value bubble. showControlMenu
 * builds the menu afresh on each call, so the ticks and CC numbers show the state at the moment of
 * the click.
 */
#include "editor/SolkEditor.h"

#include "editor/ControlTooltip.h"
#include "editor/MenuRows.h"
#include "processor/SolkProcessor.h"
#include "uikit/MenuItems.h"

namespace
{
using marqen::ui::gestureSet;

void addChoiceRows(juce::PopupMenu& menu, juce::AudioParameterChoice& parameter)
{
    const int current = marqen::ui::currentIndex(parameter);
    // Each row sets its choice by normalized value; with four choices, index 2 becomes 2/3 of the
    // range, about 0.667.
    for (int index = 0; index < parameter.choices.size(); ++index)
        menu.addItem(orbel::menuItem(
            parameter.choices[index], {},
            [&parameter, index] { gestureSet(parameter, parameter.convertTo0to1((float)index)); }, true,
            index == current));

    // Only the "schpf" parameter gets an extra Default row; for any other choice parameter the
    // rows end with the choices.
    if (parameter.getParameterID() != "schpf")
        return;
    const int byDefault = marqen::ui::defaultIndex(parameter);
    marqen::ui::addSeparatorIfNeeded(menu);
    menu.addItem(orbel::menuItem(
        "Default (" + parameter.choices[byDefault] + ")", {},
        [&parameter]
        { gestureSet(parameter, static_cast<juce::RangedAudioParameter&>(parameter).getDefaultValue()); }));
}

void addSwitchRows(juce::PopupMenu& menu, juce::RangedAudioParameter& parameter)
{
    // getValue is normalized, so any value above the middle counts as on.
    const bool on = parameter.getValue() > 0.5f;
    menu.addItem(orbel::menuItem(
        "Off", {}, [&parameter] { gestureSet(parameter, 0.0f); }, true, !on));
    menu.addItem(orbel::menuItem(
        "On", {}, [&parameter] { gestureSet(parameter, 1.0f); }, true, on));
}
} // namespace

juce::PopupMenu SolkEditor::buildControlMenu(const juce::String& parameterID)
{
    juce::PopupMenu menu;
    auto* parameter = processor.apvts.getParameter(parameterID);
    // An unknown ID gives an empty menu, which showControlMenu then declines to show.
    if (parameter == nullptr)
        return menu;

    // The name is cut to 40 characters.
    menu.addSectionHeader(parameter->getName(40));
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(parameter))
        addChoiceRows(menu, *choice);
    else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*>(parameter))
        addSwitchRows(menu, *toggle);
    else
    {
        // The default is shown in the parameter's own text form, at most 24 characters.
        const auto defaultText = parameter->getText(parameter->getDefaultValue(), 24);
        menu.addItem(orbel::menuItem("Default (" + defaultText + ")", "Dbl-click",
                                     [parameter]
                                     { marqen::ui::gestureSet(*parameter, parameter->getDefaultValue()); }));
        menu.addItem(orbel::menuItem(
            juce::String::fromUTF8("Type a value\xe2\x80\xa6"), {},
            act(*this, [parameterID](SolkEditor& e) { e.panel.showBubbleFor(parameterID); })));
    }
    marqen::ui::addSeparatorIfNeeded(menu);
    addLearnRows(menu, parameterID);

    const auto help = controlTooltip(parameterID);
    if (help.isNotEmpty())
    {
        marqen::ui::addSeparatorIfNeeded(menu);
        menu.addItem(orbel::menuItem(help, {}, {}, false));
    }
    return menu;
}

void SolkEditor::addLearnRows(juce::PopupMenu& menu, const juce::String& parameterID)
{
    auto& learn = processor.platform.midiLearn;
    // A negative CC means no controller is mapped to this parameter.
    const int cc = learn.ccForParameter(parameterID);
    const bool isTarget = learn.learnTargetId() == parameterID;

    // While this parameter is the learn target, the learn row becomes a cancel row; otherwise it
    // starts learning and names the current CC, if any.
    if (isTarget)
        menu.addItem(
            orbel::menuItem("Cancel MIDI learn", {},
                            act(*this, [](SolkEditor& e) { e.processor.platform.midiLearn.cancelLearn(); })));
    else
        menu.addItem(orbel::menuItem(
            cc < 0 ? juce::String("MIDI learn") : "MIDI learn (now CC " + juce::String(cc) + ")", {},
            act(*this,
                [parameterID](SolkEditor& e) { e.processor.platform.midiLearn.startLearn(parameterID); })));
    // The clear row appears only when a mapping exists.
    if (cc >= 0)
        menu.addItem(orbel::menuItem("Clear MIDI (CC " + juce::String(cc) + ")", {},
                                     act(*this, [parameterID](SolkEditor& e)
                                         { e.processor.platform.midiLearn.clearMapping(parameterID); })));
}

void SolkEditor::showControlMenu(const juce::String& parameterID)
{
    auto menu = buildControlMenu(parameterID);
    // A menu with no rows is not opened at all.
    if (!marqen::ui::hasRows(menu))
        return;
    menu.setLookAndFeel(&menuLook);
    // A zero-size target area at the pointer makes the menu open where the click happened rather
    // than at the panel's edge.
    const auto pointer = juce::Desktop::getMousePosition();
    menuTips.showMenu(menu,
                      juce::PopupMenu::Options().withTargetComponent(&panel).withTargetScreenArea(
                          {pointer.x, pointer.y, 0, 0}),
                      tooltipWindow != nullptr);
}
