#pragma once

// Shared by the tests of the editor's menus and preset dialogs: a real processor and editor in a temporary
// home, and a readable picture of a popup menu.
#include "editor/SolkEditor.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"
#include "support/GestureLog.h"
#include "support/TemporaryHome.h"
#include "uikit/TipRow.h"

#include <gtest/gtest.h>

namespace menutest
{
inline void pump(int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// One line per row: "---" for a separator, "# TEXT" for a section header, else the label followed by
// " = " and the right-hand text when there is one, " [x]" when ticked, " [off]" when disabled and " >" when
// it opens a sub-menu.
inline juce::StringArray describe(const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator rows(menu); rows.next();)
    {
        const auto& item = rows.getItem();
        if (item.isSeparator)
        {
            lines.add("---");
            continue;
        }
        if (item.isSectionHeader)
        {
            lines.add("# " + item.text);
            continue;
        }
        auto line = item.text;
        if (item.shortcutKeyDescription.isNotEmpty())
            line << " = " << item.shortcutKeyDescription;
        if (item.isTicked)
            line << " [x]";
        if (!item.isEnabled)
            line << " [off]";
        if (item.subMenu != nullptr)
            line << " >";
        lines.add(line);
    }
    return lines;
}

inline const juce::PopupMenu::Item* findRow(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator rows(menu); rows.next();)
        if (rows.getItem().text == text)
            return &rows.getItem();
    ADD_FAILURE() << "no row " << text;
    return nullptr;
}

inline const juce::PopupMenu& subMenuOf(const juce::PopupMenu& menu, const juce::String& text)
{
    static const juce::PopupMenu none;
    const auto* row = findRow(menu, text);
    return row != nullptr && row->subMenu != nullptr ? *row->subMenu : none;
}

// Runs the row's action, as choosing it in the open menu would.
inline void choose(const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* row = findRow(menu, text);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->action != nullptr) << text << " has no action";
    row->action();
}

inline juce::String tipOf(const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* row = findRow(menu, text);
    auto* tipRow = row != nullptr ? dynamic_cast<orbel::TipRow*>(row->customComponent.get()) : nullptr;
    return tipRow != nullptr ? tipRow->getTooltip() : juce::String();
}

inline juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

inline int indexOf(SolkProcessor& processor, const char* parameterID)
{
    return processor.apvts.getParameter(parameterID)->getParameterIndex();
}

inline float plainOf(SolkProcessor& processor, const char* parameterID)
{
    auto* parameter = processor.apvts.getParameter(parameterID);
    return parameter->convertFrom0to1(parameter->getValue());
}

inline void setPlain(SolkProcessor& processor, const char* parameterID, float plain)
{
    auto* parameter = processor.apvts.getParameter(parameterID);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// A controller learned for a parameter the way the audio thread learns it.
inline void learnController(SolkProcessor& processor, const juce::String& parameterID, int cc)
{
    auto& learn = processor.platform.midiLearn;
    learn.startLearn(parameterID);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, cc, 64), 0);
    learn.handleMidi(midi);
    learn.applyPending();
}

// The first visible component of that type inside root, at any depth.
template <typename Wanted> Wanted* findIn(juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<Wanted*>(child); found != nullptr && found->isVisible())
            return found;
        if (auto* found = findIn<Wanted>(*child))
            return found;
    }
    return nullptr;
}

// SAVE AS with the name typed into the plate and Return; the plate, which stays open after a refused save.
inline orbel::PresetMetaPlate* saveAsTyped(SolkEditor& editor, const juce::String& name)
{
    editor.showSaveAs();
    auto* plate = findIn<orbel::PresetMetaPlate>(editor);
    if (plate == nullptr)
        return nullptr;
    if (auto* box = dynamic_cast<juce::TextEditor*>(plate->findChildWithID("name")))
        box->setText(name, false);
    plate->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pump();
    return plate;
}

// Chooses an entry of the open preset browser's menu for a row (kind 0 factory, 1 user), as a click would.
inline void chooseInRowMenu(SolkEditor& editor, std::uint8_t kind, const juce::String& name,
                            const juce::String& entry)
{
    auto* browser = findIn<solk::ui::PresetBrowser>(editor);
    ASSERT_NE(browser, nullptr) << "the preset browser is open";
    orbel::PresetBrowserItem row;
    row.kind = kind;
    row.name = name;
    choose(browser->rowMenu(row), entry);
    pump();
}

// The modal alert windows open now, newest last.
inline juce::Array<juce::AlertWindow*> openAlerts()
{
    juce::Array<juce::AlertWindow*> alerts;
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
            alerts.add(alert);
    return alerts;
}

// "Title. Message" of the newest alert, or empty.
inline juce::String newestAlertText()
{
    const auto alerts = openAlerts();
    return alerts.isEmpty() ? juce::String() : alerts.getLast()->getDescription();
}

inline void answerNewestAlert(const juce::String& button)
{
    const auto alerts = openAlerts();
    ASSERT_FALSE(alerts.isEmpty());
    alerts.getLast()->triggerButtonClick(button);
    pump();
}

inline void closeAllAlerts()
{
    for (auto* alert : openAlerts())
        alert->exitModalState(0);
    pump();
}

// A processor and its editor in a home of their own; no update check reaches the network.
struct EditorFixture : testing::Test
{
    EditorFixture()
    {
        orbel::settings::get()->setValue("checkForUpdates", false);
        orbel::settings::get()->setValue("quickStartAtStartup", false);
        editor = std::make_unique<SolkEditor>(processor);
    }
    ~EditorFixture() override
    {
        closeAllAlerts();
        editor.reset();
        pump();
    }

    TemporaryHome home;
    SolkProcessor processor;
    std::unique_ptr<SolkEditor> editor;
};
} // namespace menutest
