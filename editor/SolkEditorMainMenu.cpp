/*
 * Builds the editor's main menu from sections in a fixed order: presets, view, sound, listen, MIDI
 * learn, updates and support, with tip text on each row. Switch rows read the settings file when
 * built and flip it through toggleSetting when chosen. Sound rows open one submenu per choice
 * parameter, built by choiceMenu, and the MIDI learn submenu is built from a single snapshot of
 * the mappings. showMainMenu builds a fresh menu on each call and opens it under the top bar's
 * menu key, and badgeClicked reuses the update alert of the preset section.
 */
#include "editor/SolkEditor.h"

#include "editor/AboutData.h"
#include "editor/ControlTooltip.h"
#include "editor/Diagnostics.h"
#include "editor/MenuRows.h"
#include "editor/OpenOrTell.h"
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/UpdateChecker.h"
#include "uikit/AlertDialogs.h"
#include "uikit/MenuItems.h"

namespace
{
using marqen::ui::addSeparatorIfNeeded;
using marqen::ui::onOffText;

const juce::String productName = juce::String::fromUTF8("S\xc3\x98LK");
const juce::String ellipsis = juce::String::fromUTF8("\xe2\x80\xa6");

juce::String tip(const char* utf8)
{
    return juce::String::fromUTF8(utf8);
}

// Reads a switch of the settings file and stores the opposite in one locked step; returns the new value.
bool toggleSetting(const juce::String& key, bool defaultValue)
{
    orbel::settings::update([key, defaultValue](juce::PropertiesFile& settings)
                            { settings.setValue(key, !settings.getBoolValue(key, defaultValue)); });
    // The returned value comes from a second read after the update; with the key absent and a
    // default of true, the stored and returned value is false.
    return orbel::settings::get()->getBoolValue(key, defaultValue);
}

juce::String percentText(float scale)
{
    // Rounds to a whole percent: 1.25 gives "125 %", 0.75 gives "75 %".
    return juce::String(juce::roundToInt(scale * 100.0f)) + " %";
}

juce::String displayName(juce::AudioProcessor& processor, const juce::String& parameterID)
{
    // A linear scan of all parameters for the one with this ID; the name is cut to 32 characters.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (ranged->getParameterID() == parameterID)
                return ranged->getName(32);
    // An ID with no matching parameter is shown as the ID itself.
    return parameterID;
}

// "CC n" for the lowest controller mapped to the parameter, from the mappings read when the menu was
// built (the audio thread may be learning meanwhile).
juce::String firstControllerText(const std::vector<marqen::CcMapping>& mappings,
                                 const juce::String& parameterID)
{
    for (const auto& mapping : mappings)
        if (mapping.parameterID == parameterID)
            return "CC " + juce::String(mapping.cc);
    // Empty text when nothing is mapped, so the row's right column stays blank.
    return {};
}

void showUpdate(SolkEditor& editor, juce::LookAndFeel& look)
{
    orbel::showUpdateAlert(&editor, &look, orbel::online::updateChecker().getInfo());
}

struct SoundChoice
{
    const char* parameterID;
    const char* label;
};

// Each entry becomes a submenu of the SOUND section; an ID that does not name a choice parameter
// is skipped there.
constexpr SoundChoice soundChoices[] = {{"scsource", "Sidechain source"},
                                        {"schpf", "Sidechain HPF"},
                                        {"stmode", "Stereo mode"},
                                        {"os", "Oversampling"}};

// The UI size submenu offers only these scales; a size set with the corner grip that is not within
// 0.001 of one of them leaves no row ticked.
constexpr float uiScaleSteps[] = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// The choices of one parameter, the current one ticked and the default one marked.
juce::PopupMenu choiceMenu(juce::AudioParameterChoice& parameter)
{
    juce::PopupMenu menu;
    const int current = marqen::ui::currentIndex(parameter);
    const int byDefault = marqen::ui::defaultIndex(parameter);
    for (int index = 0; index < parameter.choices.size(); ++index)
    {
        auto choose = [&parameter, index]
        { marqen::ui::gestureSet(parameter, parameter.convertTo0to1((float)index)); };
        // The default choice carries "default" in the right column, so the current choice and the
        // default can be told apart.
        menu.addItem(orbel::menuItem(parameter.choices[index], index == byDefault ? "default" : "",
                                     std::move(choose), true, index == current));
    }
    return menu;
}
} // namespace

juce::PopupMenu SolkEditor::buildMainMenu()
{
    juce::PopupMenu menu;
    addPresetRows(menu);
    addSeparatorIfNeeded(menu);
    addViewRows(menu);
    addSeparatorIfNeeded(menu);
    addSoundRows(menu);
    addSeparatorIfNeeded(menu);
    addListenRows(menu);
    addSeparatorIfNeeded(menu);
    // The MIDI learn item is built whole by midiLearnRow and gets its tip here, while the other
    // sections add their own rows.
    orbel::addItemWithTip(menu, midiLearnRow(),
                          tip("MIDI \xc2\xb7 learn a controller for a control, forget one, or clear them all "
                              "(right-click a control too)"));
    addSeparatorIfNeeded(menu);
    addUpdateRows(menu);
    addSeparatorIfNeeded(menu);
    addSupportRows(menu);
    return menu;
}

void SolkEditor::addPresetRows(juce::PopupMenu& menu)
{
    auto& checker = orbel::online::updateChecker();
    // The update row leads the menu only while the checker reports a newer version; it opens the
    // same alert as the top-bar badge.
    if (checker.isUpdateAvailable())
        orbel::addItemWithTip(menu,
                              orbel::menuItem("Update available: " + checker.getInfo().latest + ellipsis, {},
                                              act(*this, [](SolkEditor& e) { showUpdate(e, e.menuLook); })),
                              tip("UPDATE \xc2\xb7 what is new, and the download link"));

    // Init loads factory preset index 0.
    orbel::addItemWithTip(
        menu,
        orbel::menuItem("Init preset", {},
                        act(*this, [](SolkEditor& e) { e.processor.platform.loadFactoryPreset(0, false); })),
        tip("INIT \xc2\xb7 every musical control back to its default (the session settings stay)"));
    orbel::addItemWithTip(menu,
                          orbel::menuItem("Load preset file" + ellipsis, {},
                                          act(*this, [](SolkEditor& e) { e.loadPresetFile(); })),
                          tip("LOAD FILE \xc2\xb7 opens a .solk preset file from anywhere"));
    orbel::addItemWithTip(menu,
                          orbel::menuItem("Save preset file" + ellipsis, {},
                                          act(*this, [](SolkEditor& e) { e.savePresetFile(); })),
                          tip("SAVE FILE \xc2\xb7 saves the current settings as a .solk file to share"));
    orbel::addItemWithTip(menu,
                          orbel::menuItem("Open presets folder", {},
                                          act(*this,
                                              [](SolkEditor& e) {
                                                  marqen::ui::openFolderOrTell(marqen::presetsFolder(),
                                                                               "the presets folder",
                                                                               e.alertTeller());
                                              })),
                          tip("PRESETS FOLDER \xc2\xb7 opens the folder with your user presets"));
    // The right column shows the setting as it was read when the menu was built.
    orbel::addItemWithTip(
        menu,
        orbel::menuItem("Show hidden presets", onOffText(marqen::readShowHiddenPresets()),
                        act(*this,
                            [](SolkEditor& e)
                            {
                                // After the flip, the browser, if open, reloads so the hidden
                                // factory presets appear or vanish at once.
                                toggleSetting("showHiddenPresets", false);
                                e.reloadPresetBrowser();
                            })),
        tip("HIDDEN PRESETS \xc2\xb7 show the factory presets you hid (right-click a preset > "
            "Hide)"));
}

void SolkEditor::addViewRows(juce::PopupMenu& menu)
{
    juce::PopupMenu sizes;
    // One row per fixed step, ticked when it matches the current scale.
    for (const float scale : uiScaleSteps)
        sizes.addItem(orbel::menuItem(percentText(scale), {},
                                      act(*this,
                                          [scale](SolkEditor& e)
                                          {
                                              // applyUiScale runs first and the stored value is
                                              // read back from uiScale afterwards, so the platform
                                              // keeps the scale the editor settled on, not just
                                              // the raw step.
                                              e.applyUiScale(scale, false);
                                              e.processor.platform.setUiScale(e.uiScale);
                                          }),
                                      true, std::abs(scale - uiScale) < 0.001f));
    // The right column shows the current scale as a percentage, including sizes set freely with
    // the grip.
    orbel::addItemWithTip(
        menu, orbel::subMenuItem("UI size", sizes, percentText(uiScale)),
        tip("UI SIZE \xc2\xb7 window size from 75 to 200 % (100 % by default); the corner grip "
            "resizes freely"));

    // toggleSetting returns the new value, which goes straight to setTooltipsVisible, so the
    // editor and the settings file agree.
    orbel::addItemWithTip(menu,
                          orbel::menuItem("Tooltips",
                                          onOffText(orbel::settings::get()->getBoolValue("tooltips", true)),
                                          act(*this, [](SolkEditor& e)
                                              { e.setTooltipsVisible(toggleSetting("tooltips", true)); })),
                          tip("TOOLTIPS \xc2\xb7 show or hide these help balloons"));
}

void SolkEditor::addSoundRows(juce::PopupMenu& menu)
{
    menu.addSectionHeader("SOUND");
    for (const auto& sound : soundChoices)
    {
        // The cast yields null both for an unknown ID and for a parameter of another kind.
        auto* parameter =
            dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter(sound.parameterID));
        if (parameter == nullptr)
            continue;
        // The current choice is shown next to the label, so the section can be read without
        // opening the submenus.
        const int current = marqen::ui::currentIndex(*parameter);
        orbel::addItemWithTip(
            menu, orbel::subMenuItem(sound.label, choiceMenu(*parameter), parameter->choices[current]),
            controlTooltip(sound.parameterID));
    }
}

void SolkEditor::addListenRows(juce::PopupMenu& menu)
{
    menu.addSectionHeader("LISTEN");
    const std::pair<const char*, const char*> listenRows[] = {{"sclisten", "SC listen"}, {"delta", "Delta"}};
    for (const auto& [parameterID, label] : listenRows)
    {
        const juce::String id(parameterID);
        // getRawParameterValue may return null; such a row shows off.
        auto* value = processor.apvts.getRawParameterValue(id);
        const bool on = value != nullptr && value->load() >= 0.5f;
        // The lambda captures the state read when the menu was built and asks for its opposite, so
        // choosing the row flips the listen mode as it was shown.
        orbel::addItemWithTip(
            menu,
            orbel::menuItem(label, onOffText(on),
                            act(*this, [id, on](SolkEditor& e) { e.processor.setListenMode(id, !on); })),
            controlTooltip(id));
    }
}

juce::PopupMenu::Item SolkEditor::midiLearnRow()
{
    auto& learn = processor.platform.midiLearn;
    const auto target = learn.learnTargetId();
    // Read once here, so every row of this submenu, the count and the Clear all row agree even if
    // the mappings change while the menu is open.
    const auto mappings = learn.mappings();

    juce::PopupMenu learnMenu;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        // Only automatable ranged parameters can be learned; all others are left out of the list.
        if (ranged == nullptr || !ranged->isAutomatable())
            continue;
        const auto id = ranged->getParameterID();
        // Each row shows the first CC mapped to its parameter and is ticked while that parameter
        // is the learn target.
        learnMenu.addItem(orbel::menuItem(
            ranged->getName(32), firstControllerText(mappings, id),
            act(*this, [id](SolkEditor& e) { e.processor.platform.midiLearn.startLearn(id); }), true,
            id == target));
    }

    juce::PopupMenu menu;
    orbel::addItemWithTip(
        menu, orbel::subMenuItem("Learn", learnMenu),
        tip("LEARN \xc2\xb7 pick a control, then move a knob or fader on your MIDI controller"));
    // The cancel row appears only while a learn is in progress, and it names the control being
    // learned.
    if (target.isNotEmpty())
        menu.addItem(
            orbel::menuItem("Cancel learn", displayName(processor, target),
                            act(*this, [](SolkEditor& e) { e.processor.platform.midiLearn.cancelLearn(); })));
    addSeparatorIfNeeded(menu);

    // An empty mapping list gets a passive hint row in place of forget rows.
    if (mappings.empty())
        menu.addItem(orbel::menuItem("No mappings yet", "Right-click a control", {}, false));
    // One forget row per mapping, so a parameter with two controllers gets two rows.
    for (const auto& mapping : mappings)
    {
        const auto id = mapping.parameterID;
        orbel::addItemWithTip(
            menu,
            orbel::menuItem(
                "Forget CC " + juce::String(mapping.cc) + "  " + displayName(processor, id), {},
                act(*this, [id](SolkEditor& e) { e.processor.platform.midiLearn.clearMapping(id); })),
            tip("FORGET \xc2\xb7 removes this controller from the control"));
    }
    addSeparatorIfNeeded(menu);
    // The row's enabled flag follows whether any mapping exists.
    menu.addItem(orbel::menuItem("Clear all", {},
                                 act(*this, [](SolkEditor& e) { e.processor.platform.midiLearn.clearAll(); }),
                                 !mappings.empty()));

    // The item's right column counts the mappings: three give "3 CC", none give nothing.
    const auto count = mappings.empty() ? juce::String() : juce::String((int)mappings.size()) + " CC";
    return orbel::subMenuItem("MIDI learn", menu, count);
}

void SolkEditor::addUpdateRows(juce::PopupMenu& menu)
{
    // This row acts without the editor: it only flips the stored checkForUpdates switch, which is
    // displayed from the settings file with a default of on.
    orbel::addItemWithTip(
        menu,
        orbel::menuItem("Check for updates",
                        onOffText(orbel::settings::get()->getBoolValue("checkForUpdates", true)),
                        []
                        {
                            orbel::online::updateChecker();
                            toggleSetting("checkForUpdates", true);
                        }),
        tip("UPDATES \xc2\xb7 once a day at most, when the plug-in opens; a plain request, no "
            "personal data"));
    // Check now goes through the editor's link rather than the stored switch.
    orbel::addItemWithTip(
        menu, orbel::menuItem("Check now", {}, act(*this, [](SolkEditor& e) { e.link.checkNow(); })),
        tip("CHECK NOW \xc2\xb7 look for a newer version right away"));
}

void SolkEditor::addSupportRows(juce::PopupMenu& menu)
{
    orbel::addItemWithTip(
        menu,
        orbel::menuItem("User manual", {},
                        act(*this, [](SolkEditor& e) { marqen::ui::openManual(e.alertTeller()); })),
        tip("MANUAL \xc2\xb7 opens the PDF user manual"));
    // The processor's diagnostics text goes to the system clipboard; nothing is shown.
    orbel::addItemWithTip(
        menu,
        orbel::menuItem("Copy system info", {},
                        act(*this, [](SolkEditor& e)
                            { juce::SystemClipboard::copyTextToClipboard(diagnosticsText(e.processor)); })),
        tip("SYSTEM INFO \xc2\xb7 copies version, format, host, OS, sample rate, buffer and latency "
            "for support (no personal data)"));
    orbel::addItemWithTip(
        menu,
        orbel::menuItem(
            "Open log folder", {},
            act(*this, [](SolkEditor& e)
                { marqen::ui::openFolderOrTell(orbel::logsFolder(), "the log folder", e.alertTeller()); })),
        tip("LOG FOLDER \xc2\xb7 solk.log: what the plug-in did (load, sample rate, errors); attach "
            "it to a support e-mail"));
    // About opens the about card through showAbout, which does nothing while a card is already
    // open.
    orbel::addItemWithTip(
        menu,
        orbel::menuItem("About " + productName, "v1.0.1", act(*this, [](SolkEditor& e) { e.showAbout(); })),
        tip("ABOUT \xc2\xb7 version and build, credits, and the user manual"));
}

void SolkEditor::showMainMenu()
{
    auto menu = buildMainMenu();
    menu.setLookAndFeel(&menuLook);
    // The menu anchors to the top bar's menu key and is at least 236 pixels wide.
    menuTips.showMenu(menu,
                      juce::PopupMenu::Options().withTargetComponent(&topBar.menuKey).withMinimumWidth(236),
                      tooltipWindow != nullptr);
}

void SolkEditor::badgeClicked()
{
    // Only a badge whose text starts with "UPDATE" reacts; any other badge text makes the click do
    // nothing.
    if (topBar.getBadge().startsWith("UPDATE"))
        showUpdate(*this, menuLook);
}
