#pragma once

// Ways through the editor as a user goes them, with the real pointer and keyboard: xdotool sends every click
// and key through the X server (XTest) to the window that has the X input focus, and xclip fills the X
// clipboard as another program would. Each flow ends with presets saved under typed names, read back from
// the presets folder. The same table runs in the framework's VST3 hosting and in the project's CLAP host;
// each host gives the editor's place on the screen and a way to run its message loop. Every step waits,
// bounded, for its effect before the next one is sent. Plain C++: the CLAP tests have no framework.

#include "DiskSituations.h"
#include "EditorPictures.h"
#include "QuietEditorSettings.h"
#include "ScreenPicture.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace editorflows
{
struct Point
{
    int x, y;
};

// Places in the editor at 100 %, in its own pixels.
namespace at
{
constexpr Point presetName{280, 19}, saveAsKey{555, 19}, menuKey{973, 19}, overlayClose{967, 31};
constexpr Point logo{97, 106}, punchKnob{449, 253}, mixKnob{856, 253};
// The value field that a Ctrl-click on the punch knob opens, right of its text.
constexpr Point punchValueField{478, 209};
// The save plate's name box, category field, "+ ADD TAG" key and description box.
constexpr Point plateName{410, 112}, plateCategory{647, 112}, plateAddTag{316, 177},
    plateDescription{500, 241};
// The preset browser's search box and its first row.
constexpr Point browserSearch{448, 34}, browserFirstRow{488, 97};
// A knob's menu, from its window's top left corner: its "Default" row, the first under the knob's name.
constexpr Point knobMenuDefaultRow{40, 41};
// The alert that tells why nothing was done (its title is the product's name), and the browser's delete
// question's "Delete" key, from its window's top left corner.
constexpr const char* productAlert = "S.{1,2}LK";
constexpr Point deleteButton{120, 110};
// The first of an alert's two keys, from its window's bottom centre: the keys sit centred at the bottom,
// wherever the alert's text makes it end.
constexpr Point firstOfTwoKeysFromBottomCentre{-40, -24};
// The rename question's name field, from its window's top left corner.
constexpr Point renameField{140, 81};
} // namespace at

struct Step
{
    enum class Kind
    {
        click,
        rightClick,
        ctrlClick,
        keys,            // xdotool key names, such as "ctrl+z" or "Down Down Return"
        type,            // text typed one key at a time
        clipboard,       // the X clipboard's text, owned by another program
        pastedElsewhere, // the text another program pastes from the X clipboard must be this
        reopen,          // the host closes the editor's window and opens the editor again
        windowClick,     // a click at a place in the visible window of that name (a menu, an alert)
        refuseWrites,    // the disk refuses writes to the settings folder until the flow ends
        withoutOpener,   // no xdg-open on PATH until the flow ends
        wait,            // nothing sent: the step before it is done once this one's effect shows
    };
    // What shows once the plug-in has taken the step, waited for before the next step is sent.
    enum class Effect
    {
        drawn,          // the editor's picture changes (more than a caret's blink) and then holds still
        windowShown,    // a window named `window` is on screen: a menu, an alert
        windowGone,     // no such window is on screen, and the keyboard is back in the plug-in's window
        windowClosed,   // no such window is on screen; the keyboard is where the window manager put it
        clipboardHolds, // another program that asks for the X clipboard gets the text
        none,           // nothing to see (a click into the box that has the keys already): the plug-in takes
                        // the next step's events after this one's, in the order its window gets them
    };
    Kind kind;
    Point where{};
    std::string text{};
    Effect effect = Effect::drawn;
    std::string window{};
    bool fromBottomCentre = false; // a windowClick's place is from the window's bottom centre
};

inline Step click(Point p)
{
    return {Step::Kind::click, p};
}
// A right click opens a menu.
inline Step rightClick(Point p)
{
    return {Step::Kind::rightClick, p, {}, Step::Effect::windowShown, "menu"};
}
inline Step ctrlClick(Point p)
{
    return {Step::Kind::ctrlClick, p};
}
inline Step keys(const char* names)
{
    return {Step::Kind::keys, {}, names};
}
inline Step type(const char* text)
{
    return {Step::Kind::type, {}, text};
}
inline Step clipboard(const char* text)
{
    return {Step::Kind::clipboard, {}, text, Step::Effect::clipboardHolds};
}
inline Step pastedElsewhere(const char* text)
{
    return {Step::Kind::pastedElsewhere, {}, text};
}
// The framework names a popup menu's window "menu"; it opens beside or above the pointer, as fits.
// A click on a menu row or an alert's key closes the window.
inline Step menuClick(Point p)
{
    return {Step::Kind::windowClick, p, "menu", Step::Effect::windowGone, "menu"};
}
inline Step windowClick(const char* name, Point p)
{
    return {Step::Kind::windowClick, p, name, Step::Effect::windowGone, name};
}
inline Step windowClickFromBottomCentre(const char* name, Point p)
{
    auto step = windowClick(name, p);
    step.fromBottomCentre = true;
    return step;
}
inline Step reopen()
{
    return {Step::Kind::reopen};
}
// From here to the end of the flow the disk refuses writes: "read-only" binds the settings folder (with the
// presets and the log) read-only over itself, "read-only presets" the presets folder alone, so that the log
// still takes what happened, and "file" puts a file in the settings folder's place. The flow ends with every
// file but the log's as it was at this step. "read-only trash" binds the folder of the desktop's trash
// read-only and leaves the presets folder writable, so a preset there may still be deleted for good.
inline Step refuseWrites(const char* how)
{
    return {Step::Kind::refuseWrites, {}, how};
}
inline Step withoutOpener()
{
    return {Step::Kind::withoutOpener};
}

// Waits until a window of that name is on screen (a dialog the step before opened), or none is (the keyboard
// back in the plug-in's window).
inline Step windowShown(const char* name)
{
    return {Step::Kind::wait, {}, name, Step::Effect::windowShown, name};
}
inline Step windowGone(const char* name)
{
    return {Step::Kind::wait, {}, name, Step::Effect::windowGone, name};
}
// Waits until no window of that name is on screen, wherever the keyboard is then.
inline Step windowClosed(const char* name)
{
    return {Step::Kind::wait, {}, name, Step::Effect::windowClosed, name};
}

// The step opens a window of that name (a menu), or closes it.
inline Step opens(const char* window, Step step)
{
    step.effect = Step::Effect::windowShown;
    step.window = window;
    return step;
}
inline Step closes(const char* window, Step step)
{
    step.effect = Step::Effect::windowGone;
    step.window = window;
    return step;
}
// The step changes nothing on screen.
inline Step unseen(Step step)
{
    step.effect = Step::Effect::none;
    return step;
}

// A preset the flow saves, with attributes its file must hold (numbers compared as numbers).
struct SavedPreset
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes{};
};

struct Flow
{
    const char* what;
    bool firstStart; // no settings file yet: the quick start opens with the editor
    std::vector<Step> steps;
    std::vector<SavedPreset> saved;
    std::vector<std::string> deleted{}; // presets of which no file is left: deleted, or never written
    // Texts the log holds once the flow is done; "{settings}" stands for the settings folder's path.
    std::vector<std::string> logged{};
};

// A flow that mounts a read-only disk needs the right to mount; it is skipped otherwise.
inline bool needsMount(const Flow& flow)
{
    for (const auto& step : flow.steps)
        if (step.kind == Step::Kind::refuseWrites && step.text.rfind("read-only", 0) == 0)
            return true;
    return false;
}

inline void PrintTo(const Flow& flow, std::ostream* out)
{
    *out << flow.what;
}

// The test's name for a flow of the table: its place in it.
inline std::string flowName(const testing::TestParamInfo<Flow>& info)
{
    return "flow" + std::to_string(info.index);
}

// A name typed into the save plate and saved with Return.
inline std::vector<Step> saveAs(const char* name)
{
    return {click(at::saveAsKey), type(name), keys("Return")};
}

inline std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Ctrl+A in the save plate's name, which the plate opens with all of it selected: nothing changes on screen.
inline Step selectOpenedName()
{
    return unseen(keys("ctrl+a"));
}

// SAVE AS with a name no file can have, until the alert that refuses it is on screen.
inline std::vector<Step> refusedName()
{
    return {click(at::saveAsKey), selectOpenedName(), type("/"), opens(at::productAlert, keys("Return"))};
}

// A new name typed over the save plate's name, saved with Return.
inline std::vector<Step> renamed(const char* name)
{
    return {keys("ctrl+a"), type(name), keys("Return")};
}

// The browser opened on a user preset, until the question whether to delete it is on screen.
inline std::vector<Step> deleteQuestionFor(const char* name)
{
    return {click(at::presetName), click(at::browserSearch), type(name), rightClick(at::browserFirstRow),
            opens("Delete preset", keys("Down Down Down Down Down Return"))};
}

// The question whether to rename a user preset, asked from the browser's row menu, and a click into its
// name field.
inline std::vector<Step> renameFieldFor(const char* name)
{
    return {click(at::presetName),
            click(at::browserSearch),
            type(name),
            rightClick(at::browserFirstRow),
            keys("Down Down Down Down Return"),
            windowShown("Rename preset"),
            unseen(windowClick("Rename preset", at::renameField))};
}

// The alert that tells why nothing was done, closed with Return.
inline std::vector<Step> alertClosedWithReturn()
{
    return {windowShown(at::productAlert), keys("Return"), windowGone(at::productAlert)};
}

// A row of the main menu chosen with the keyboard: from its top ("Down") or from its bottom ("Up").
inline std::vector<Step> mainMenuRow(const char* keyNames)
{
    return {click(at::menuKey), windowShown("menu"), keys(keyNames)};
}

// Escape closes the browser, so the punch knob under it takes a typed value that is then saved.
inline std::vector<Step> escapeFromBrowser(const char* name)
{
    return std::vector<Step>{keys("Escape"), ctrlClick(at::punchKnob), type("70"), keys("Return")} +
           saveAs(name);
}

inline const std::vector<Flow>& flows()
{
    static const std::vector<Flow> table{
        {"first start: Escape closes the quick start, then SAVE AS takes the typed name",
         true,
         std::vector<Step>{keys("Escape")} + saveAs("First Start"),
         {{"First Start"}}},
        {"first start: the quick start closed with its x, then SAVE AS",
         true,
         std::vector<Step>{click(at::overlayClose)} + saveAs("Closed By X"),
         {{"Closed By X"}}},
        {"SAVE AS after the browser was closed with Escape",
         false,
         std::vector<Step>{click(at::presetName), keys("Escape")} + saveAs("After Browser"),
         {{"After Browser"}}},
        {"a second SAVE AS after a first", false, saveAs("One") + saveAs("Two"), {{"One"}, {"Two"}}},
        {"Escape closes the browser after another overlay",
         false,
         std::vector<Step>{click(at::logo), keys("Escape"), click(at::presetName), keys("Escape")} +
             saveAs("Browser Closed"),
         {{"Browser Closed"}}},
        {"Type a value from a knob's menu, then a Ctrl-click on another knob",
         false,
         std::vector<Step>{rightClick(at::punchKnob), keys("Down Down Return"), type("60"), keys("Return"),
                           ctrlClick(at::mixKnob), type("40"), keys("Return")} +
             saveAs("Typed Values"),
         {{"Typed Values", {{"punch", "60"}, {"mix", "40"}}}}},
        {"a click into an open value field keeps it open for typing; a click elsewhere applies it",
         false,
         std::vector<Step>{ctrlClick(at::punchKnob), type("6"), unseen(click(at::punchValueField)), type("5"),
                           keys("Return"), ctrlClick(at::mixKnob), type("30"), click(at::presetName),
                           keys("Escape")} +
             saveAs("Clicked Value"),
         {{"Clicked Value", {{"punch", "65"}, {"mix", "30"}}}}},
        {"Ctrl+Z after a save, the main menu and the browser",
         false,
         std::vector<Step>{ctrlClick(at::punchKnob), type("70"), keys("Return")} + saveAs("Seventy") +
             std::vector<Step>{opens("menu", click(at::menuKey)), closes("menu", keys("Escape")),
                               click(at::presetName), keys("Escape"), keys("ctrl+z")} +
             saveAs("Undone"),
         {{"Seventy", {{"punch", "70"}}}, {"Undone", {{"punch", "50"}}}}},
        {"a click into the description and back into the name",
         false,
         {click(at::saveAsKey), click(at::plateDescription), type("Slow glue"), click(at::plateName),
          keys("ctrl+a"), type("Clicked Fields"), keys("Return")},
         {{"Clicked Fields", {{"presetDescription", "Slow glue"}}}}},
        {"tags typed into the tag box, a category from its menu, then a click back into the name",
         false,
         {click(at::saveAsKey), click(at::plateAddTag), type("warm,bright"), click(at::plateCategory),
          keys("Down Down Return"), click(at::plateName), keys("ctrl+a"), type("Tagged"), keys("Return")},
         {{"Tagged", {{"presetTags", "warm, bright"}, {"presetCategory", "Drums"}}}}},
        {"a click into the browser's search box, a found row loaded, then SAVE AS",
         false,
         std::vector<Step>{click(at::presetName), click(at::browserSearch), type("Hi-Hat Tame"),
                           click(at::browserFirstRow)} +
             saveAs("From Search"),
         {{"From Search", {{"punch", "20"}, {"input", "5.5"}}}}},
        {"a blank name is refused; the name typed after it saves",
         false,
         {click(at::saveAsKey), keys("ctrl+a BackSpace space Return"), type("Named Later"), keys("Return")},
         {{"Named Later"}}},
        {"paste from the X clipboard, copy back to it, and copy and paste inside the plate",
         false,
         {clipboard("Pasted"), click(at::saveAsKey), keys("ctrl+v"), type(" Name"), keys("ctrl+a ctrl+c"),
          pastedElsewhere("Pasted Name"), click(at::plateDescription), keys("ctrl+v Return")},
         {{"Pasted Name", {{"presetDescription", "Pasted Name"}}}}},
        {"paste from the X clipboard into a knob's value field",
         false,
         std::vector<Step>{clipboard("75"), ctrlClick(at::punchKnob), keys("ctrl+v Return")} +
             saveAs("Pasted Value"),
         {{"Pasted Value", {{"punch", "75"}}}}},
        {"first start: Escape closes the quick start before any click",
         true,
         {keys("Escape"), click(at::saveAsKey), type("No Click First"), keys("Return")},
         {{"No Click First"}}},
        {"Ctrl+Z undoes a change right after the editor opens again, with no click first",
         false,
         std::vector<Step>{ctrlClick(at::punchKnob), type("70"), keys("Return"), reopen(), keys("ctrl+z")} +
             saveAs("Undone After Reopen"),
         {{"Undone After Reopen", {{"punch", "50"}}}}},
        {"a refused name's alert closed with Escape; the name typed after it saves",
         false,
         refusedName() + std::vector<Step>{closes(at::productAlert, keys("Escape"))} +
             renamed("After Escape"),
         {{"After Escape"}}},
        {"a refused name's alert closed with Return; the name typed after it saves",
         false,
         refusedName() + std::vector<Step>{closes(at::productAlert, keys("Return"))} +
             renamed("After Return"),
         {{"After Return"}}},
        {"the replace question cancelled; the name typed after it saves",
         false,
         saveAs("Taken") +
             std::vector<Step>{click(at::saveAsKey), selectOpenedName(), type("Taken"),
                               opens("Save preset", keys("Return")), closes("Save preset", keys("Escape"))} +
             renamed("Not Taken"),
         {{"Taken"}, {"Not Taken"}}},
        {"the browser's delete question cancelled; Escape closes the browser",
         false,
         saveAs("Kept") + deleteQuestionFor("Kept") +
             std::vector<Step>{closes("Delete preset", keys("Escape"))} + escapeFromBrowser("After Cancel"),
         {{"Kept"}, {"After Cancel", {{"punch", "70"}}}}},
        {"the browser's delete question confirmed; Escape closes the browser",
         false,
         saveAs("Deleted") + deleteQuestionFor("Deleted") +
             std::vector<Step>{windowClick("Delete preset", at::deleteButton)} +
             escapeFromBrowser("After Delete"),
         {{"After Delete", {{"punch", "70"}}}},
         {"Deleted"}},
        {"Ctrl+Z undoes what a clicked menu row did",
         false,
         std::vector<Step>{ctrlClick(at::mixKnob), type("30"), keys("Return"), rightClick(at::mixKnob),
                           menuClick(at::knobMenuDefaultRow), keys("ctrl+z")} +
             saveAs("Default Undone"),
         {{"Default Undone", {{"mix", "30"}}}}},
        {"SAVE AS on a read-only disk: an alert that Return closes, the plate keeps the name, the log says "
         "why",
         false,
         saveAs("Kept") + std::vector<Step>{refuseWrites("read-only presets")} + saveAs("Not Written") +
             alertClosedWithReturn() + std::vector<Step>{keys("Escape")},
         {{"Kept"}},
         {"Not Written"},
         {"Preset not saved: \"Not Written\" (the presets folder is on a read-only disk)"}},
        {"a rename on a read-only disk ends in an alert, and the log says why",
         false,
         saveAs("Kept") + std::vector<Step>{refuseWrites("read-only presets")} + renameFieldFor("Kept") +
             std::vector<Step>{unseen(keys("ctrl+a")), unseen(type("Renamed")), keys("Return")} +
             alertClosedWithReturn() + std::vector<Step>{keys("Escape")},
         {{"Kept"}},
         {"Renamed"},
         {"Preset not renamed: \"Kept\" to \"Renamed\" (the presets folder is on a read-only disk)"}},
        {"a delete on a read-only disk ends in an alert, and the log says why",
         false,
         saveAs("Kept") + std::vector<Step>{refuseWrites("read-only presets")} + deleteQuestionFor("Kept") +
             std::vector<Step>{windowClick("Delete preset", at::deleteButton)} + alertClosedWithReturn() +
             std::vector<Step>{keys("Escape")},
         {{"Kept"}},
         {},
         {"Preset not deleted: \"Kept\" (the presets folder is on a read-only disk)"}},
        {"a favourite on a read-only disk ends in an alert",
         false,
         saveAs("Kept") +
             std::vector<Step>{refuseWrites("read-only"), click(at::presetName), click(at::browserSearch),
                               type("Kept"), rightClick(at::browserFirstRow), keys("Down Down Return")} +
             alertClosedWithReturn() + std::vector<Step>{keys("Escape")},
         {{"Kept"}}},
        {"a delete after the settings folder was replaced by a file ends in an alert",
         false,
         saveAs("Kept") +
             std::vector<Step>{click(at::presetName), click(at::browserSearch), type("Kept"),
                               refuseWrites("file"), rightClick(at::browserFirstRow),
                               keys("Down Down Down Down Down Return"), windowShown("Delete preset"),
                               windowClick("Delete preset", at::deleteButton)} +
             alertClosedWithReturn() + std::vector<Step>{keys("Escape")},
         {{"Kept"}}},
        {"without xdg-open each opener's alert tells where to open it by hand; the keys work after",
         false,
         std::vector<Step>{withoutOpener()} + mainMenuRow("Down Down Down Down Return") +
             alertClosedWithReturn() + mainMenuRow("Up Up Return") + alertClosedWithReturn() +
             mainMenuRow("Up Up Up Up Return") + alertClosedWithReturn() + saveAs("After Openers"),
         {{"After Openers"}},
         {},
         {"xdg-open could not be started for {settings}/Presets (No such file or directory)",
          "xdg-open could not be started for {settings}/logs (No such file or directory)",
          "xdg-open could not be started for https://www.orbeldsp.com/solk/manual (No such file or "
          "directory)"}},
        {"the trash on a read-only disk: Delete asks whether to delete the preset for good; Escape keeps it",
         false,
         saveAs("Kept") + std::vector<Step>{refuseWrites("read-only trash")} + deleteQuestionFor("Kept") +
             std::vector<Step>{windowClick("Delete preset", at::deleteButton), windowShown("Delete for good"),
                               closes("Delete for good", keys("Escape")), keys("Escape")},
         {{"Kept"}}},
        {"the trash on a read-only disk: \"Delete for good\" deletes the preset; the keys work after",
         false,
         saveAs("Gone") + std::vector<Step>{refuseWrites("read-only trash")} + deleteQuestionFor("Gone") +
             std::vector<Step>{
                 windowClick("Delete preset", at::deleteButton), windowShown("Delete for good"),
                 windowClickFromBottomCentre("Delete for good", at::firstOfTwoKeysFromBottomCentre)} +
             escapeFromBrowser("After For Good"),
         {{"After For Good", {{"punch", "70"}}}},
         {"Gone"},
         {"Preset deleted for good, without the trash: \"Gone\""}},
    };
    return table;
}

// Where the plug-in keeps user presets and its settings file, under $HOME.
inline std::filesystem::path settingsFolder()
{
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".config" / "Orbel DSP" / "SOLK";
}

inline std::filesystem::path presetsFolder()
{
    return settingsFolder() / "Presets";
}

// Where the editor is on the screen: its top left corner, and the host's window that the plug-in's window is
// inside.
struct Placed
{
    Point origin;
    unsigned long hostWindow;
};

// The editor on the screen, as a host shows it.
struct Driver
{
    Placed at;
    std::function<void(int)> runFor; // runs the host's message loop for about that many milliseconds
    // Closes the host's window with the editor, opens them again and waits until the plug-in has the
    // keyboard; the editor's new place, or nothing when the keyboard never reached it.
    std::function<std::optional<Placed>()> reopen{};
    // Whether the host leaves the keyboard to the plug-in, as a DAW's plug-in window does: then a click,
    // which makes the window manager move the X focus to the host's window for a moment, is done once the
    // plug-in has the keyboard back.
    bool keyboardInPlugIn = true;
    // How many keys the host's own windows (its main window, the window around the plug-in's) have received
    // so far, as the host's toolkit hands them on: none of the keys a flow types may reach them.
    std::function<int()> keysInHost{};
};

inline bool clickInTheEditor(const Step& step)
{
    return step.kind == Step::Kind::click || step.kind == Step::Kind::ctrlClick;
}

// The editor's size at 100 %, as the flows use it.
constexpr Point editorSize{1000, 339};

inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// xdotool's press and release of a mouse button with nothing between. Its `click` sleeps between them, and
// on a busy machine the release then comes so late that a popup menu the press opened takes it for a held
// press: it chooses the row under the pointer or closes the menu.
inline std::string pressAndRelease(int button)
{
    return " mousedown " + std::to_string(button) + " mouseup " + std::to_string(button);
}

inline std::string pointerAt(const Driver& driver, Point p)
{
    return "xdotool mousemove " + std::to_string(driver.at.origin.x + p.x) + " " +
           std::to_string(driver.at.origin.y + p.y);
}

inline std::string visibleWindowsNamed(const std::string& name)
{
    return "xdotool search --onlyvisible --name " + quoted("^" + name + "$");
}

inline std::string commandFor(const Step& step, const Driver& driver)
{
    switch (step.kind)
    {
    case Step::Kind::click:
        return pointerAt(driver, step.where) + pressAndRelease(1);
    case Step::Kind::rightClick:
        return pointerAt(driver, step.where) + pressAndRelease(3);
    case Step::Kind::ctrlClick:
        return pointerAt(driver, step.where) + " keydown ctrl" + pressAndRelease(1) + " keyup ctrl";
    case Step::Kind::keys:
        return "xdotool key --delay 60 " + step.text;
    case Step::Kind::type:
        return "xdotool type --delay 40 " + quoted(step.text);
    case Step::Kind::clipboard:
        // xclip stays behind as the clipboard's owner and answers the plug-in's request.
        return "printf '%s' " + quoted(step.text) + " | xclip -selection clipboard >/dev/null 2>&1";
    case Step::Kind::windowClick:
        return "eval $(xdotool getwindowgeometry --shell $(" + visibleWindowsNamed(step.text) +
               " | tail -n 1)) && xdotool mousemove $((X + " + (step.fromBottomCentre ? "WIDTH / 2 + " : "") +
               std::to_string(step.where.x) + ")) $((Y + " + (step.fromBottomCentre ? "HEIGHT + " : "") +
               std::to_string(step.where.y) + "))" + pressAndRelease(1);
    case Step::Kind::pastedElsewhere:
    case Step::Kind::reopen:
    case Step::Kind::refuseWrites:
    case Step::Kind::withoutOpener:
    case Step::Kind::wait:
        break;
    }
    return "false";
}

// What the step does, as a failure names it.
inline std::string whatOf(const Step& step)
{
    const auto place = " at " + std::to_string(step.where.x) + "," + std::to_string(step.where.y);
    switch (step.kind)
    {
    case Step::Kind::click:
        return "the click" + place;
    case Step::Kind::rightClick:
        return "the right click" + place;
    case Step::Kind::ctrlClick:
        return "the Ctrl-click" + place;
    case Step::Kind::keys:
        return "the keys \"" + step.text + "\"";
    case Step::Kind::type:
        return "typing \"" + step.text + "\"";
    case Step::Kind::clipboard:
        return "\"" + step.text + "\" put on the X clipboard";
    case Step::Kind::pastedElsewhere:
        return "the paste of \"" + step.text + "\" by another program";
    case Step::Kind::reopen:
        return "the editor opened again";
    case Step::Kind::windowClick:
        return "the click" + place + " in the window \"" + step.text + "\"";
    case Step::Kind::wait:
        return "the wait for the window \"" + step.text + "\"";
    case Step::Kind::refuseWrites:
        return "the disk refusing writes (" + step.text + ")";
    case Step::Kind::withoutOpener:
        return "xdg-open taken off the PATH";
    }
    return {};
}

inline std::string describe(const Step& step, size_t index)
{
    return whatOf(step) + " (step " + std::to_string(index + 1) + ")";
}

inline std::string outputOf(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// What another program pastes from the X clipboard. xclip asks in the background: the plug-in answers only
// while this thread runs its message loop.
inline std::string pastedByAnotherProgram(const Driver& driver)
{
    const auto file = std::filesystem::temp_directory_path() / ("solk-pasted-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    if (std::system(
            ("xclip -o -selection clipboard > " + quoted(file.string()) + " 2>/dev/null &").c_str()) != 0)
        return {};
    std::string text;
    EXPECT_TRUE(waiting::waitFor(
        "another program to get the X clipboard's text",
        [&]
        {
            std::ifstream in(file);
            std::getline(in, text, '\0');
            return !text.empty();
        },
        driver.runFor));
    std::filesystem::remove(file);
    return text;
}

// The windows inside a window, at any depth, as xwininfo lists them ("0x400005 ...").
inline std::vector<unsigned long> windowsInside(unsigned long window)
{
    std::vector<unsigned long> found;
    std::istringstream tree(outputOf("xwininfo -tree -id " + std::to_string(window) + " 2>/dev/null"));
    for (std::string line; std::getline(tree, line);)
    {
        const auto start = line.find_first_not_of(' ');
        if (start != std::string::npos && start > 0 && line.compare(start, 2, "0x") == 0)
            found.push_back(std::stoul(line.substr(start), nullptr, 16));
    }
    return found;
}

// Every client's windows have ids from a range of its own; the plug-in's windows are those inside the host's
// window made by another client than the host.
inline bool sameClient(unsigned long a, unsigned long b)
{
    constexpr unsigned long clientIdBits = 0x1fffff;
    return (a & ~clientIdBits) == (b & ~clientIdBits);
}

inline unsigned long plugInWindowIn(unsigned long hostWindow)
{
    for (const auto window : windowsInside(hostWindow))
        if (!sameClient(window, hostWindow))
            return window;
    return 0;
}

inline unsigned long activeWindow()
{
    return std::strtoul(outputOf("xdotool getactivewindow 2>/dev/null").c_str(), nullptr, 10);
}

// Whether the window manager has made the host's window the active one, and the X input focus lies in a
// window of the plug-in's inside it.
inline bool plugInHasTheKeyboard(unsigned long hostWindow)
{
    if (activeWindow() != hostWindow)
        return false;
    const auto focus = std::strtoul(outputOf("xdotool getwindowfocus -f 2>/dev/null").c_str(), nullptr, 10);
    for (const auto window : windowsInside(hostWindow))
        if (window == focus && !sameClient(window, hostWindow))
            return true;
    return false;
}

// The active window and the X focus, each with its name, for a failure's text.
inline std::string whereTheKeyboardIs(unsigned long hostWindow)
{
    const auto named = [](const std::string& id)
    {
        auto name = outputOf("xdotool getwindowname " + id + " 2>/dev/null");
        name.erase(name.find_last_not_of("\n") + 1);
        return id + " \"" + name + "\"";
    };
    auto focus = outputOf("xdotool getwindowfocus -f 2>/dev/null");
    focus.erase(focus.find_last_not_of("\n") + 1);
    return "the active window was " + named(std::to_string(activeWindow())) + ", the X focus in " +
           named(focus) + ", the host's window " + named(std::to_string(hostWindow));
}

// Runs the host's message loop until the window manager has made the window the active one: a DAW's main
// window is active before the user opens a plug-in's window over it.
inline testing::AssertionResult becomesActive(unsigned long window, const std::function<void(int)>& runFor)
{
    return waiting::waitFor(
        "the window manager to make the host's main window the active one",
        [&] { return activeWindow() == window; }, runFor);
}

// Waits for the keyboard to reach the plug-in the way it does in a real host: the window manager makes the
// host's window active some time after it is shown, and the plug-in takes the X focus into its own window
// from there. Nothing here moves the focus; keys are sent only once the plug-in has kept it for three looks
// in a row, a tenth of a second apart.
inline testing::AssertionResult plugInTakesTheKeyboard(unsigned long hostWindow,
                                                       const std::function<void(int)>& runFor)
{
    int heldFor = 0;
    auto taken = waiting::waitFor(
        "the host's window to be active with the X focus in the plug-in's window inside it, three looks in a "
        "row",
        [&]
        {
            heldFor = plugInHasTheKeyboard(hostWindow) ? heldFor + 1 : 0;
            return heldFor >= 3;
        },
        runFor, waiting::defaultBound, 100);
    if (!taken)
        taken << "; at the last look " << whereTheKeyboardIs(hostWindow);
    return taken;
}

inline bool windowOnScreen(const std::string& name)
{
    return !outputOf(visibleWindowsNamed(name) + " 2>/dev/null").empty();
}

// While the object lives PATH holds links to every program it held before but xdg-open, so the tools the
// flows run (xdotool, xclip, convert, xwininfo and the shell) are still found.
class PathWithoutOpener
{
  public:
    PathWithoutOpener()
        : previous(std::getenv("PATH") != nullptr ? std::getenv("PATH") : ""),
          folder(std::filesystem::temp_directory_path() / ("solk-path-" + std::to_string(::getpid())))
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::stringstream directories(previous);
        for (std::string directory; std::getline(directories, directory, ':');)
            for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
                if (entry.path().filename() != "xdg-open")
                    // The first directory that holds a name wins, as on the PATH.
                    std::filesystem::create_symlink(entry.path(), folder / entry.path().filename(), ignored);
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathWithoutOpener()
    {
        setenv("PATH", previous.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PathWithoutOpener(const PathWithoutOpener&) = delete;
    PathWithoutOpener& operator=(const PathWithoutOpener&) = delete;

  private:
    std::string previous;
    std::filesystem::path folder;
};

// What a flow changes around the plug-in until it ends: the disk that refuses, the PATH without an opener,
// and the files as they were when the disk began to refuse. Everything is put back when the flow ends, also
// when it failed.
struct FlowSurroundings
{
    std::unique_ptr<disksituations::Mount> readOnlyDisk;
    std::unique_ptr<disksituations::FolderReplacedByFile> replacedFolder;
    std::unique_ptr<PathWithoutOpener> noOpener;
    std::optional<std::map<std::string, std::string>> filesThen;

    // The settings folder's own folder, which holds the file put in its place.
    static std::filesystem::path watched() { return settingsFolder().parent_path(); }
    // Every file but the log's, which records what happened.
    static std::map<std::string, std::string> files()
    {
        return disksituations::contents(watched(), {"logs"});
    }
};

// The folder that holds the desktop's trash.
inline std::filesystem::path dataHome()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return dataHome;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".local" / "share";
}

inline testing::AssertionResult refuseWrites(FlowSurroundings& around, const std::string& how)
{
    if (how == "read-only trash")
    {
        std::error_code error;
        for (const auto* folder : {"files", "info"})
            std::filesystem::create_directories(dataHome() / "Trash" / folder, error);
        around.readOnlyDisk = std::make_unique<disksituations::Mount>(dataHome());
        if (error || !around.readOnlyDisk->readOnly())
            return testing::AssertionFailure() << "no read-only trash: " << around.readOnlyDisk->error();
        return testing::AssertionSuccess();
    }
    if (how.rfind("read-only", 0) == 0)
    {
        around.readOnlyDisk =
            std::make_unique<disksituations::Mount>(how == "read-only" ? settingsFolder() : presetsFolder());
        if (!around.readOnlyDisk->readOnly())
            return testing::AssertionFailure() << "no read-only mount: " << around.readOnlyDisk->error();
    }
    else
    {
        around.replacedFolder = std::make_unique<disksituations::FolderReplacedByFile>(settingsFolder());
        if (!around.replacedFolder->ok())
            return testing::AssertionFailure() << "the settings folder was not replaced by a file";
    }
    around.filesThen = FlowSurroundings::files();
    return testing::AssertionSuccess();
}

inline Picture editorPicture(const Driver& driver)
{
    return screenPicture(driver.at.origin.x, driver.at.origin.y, editorSize.x, editorSize.y);
}

inline testing::AssertionResult editorHoldsStill(const Driver& driver, const std::string& after)
{
    return holdsStill([&] { return editorPicture(driver); }, driver.runFor,
                      "the editor's picture after " + after);
}

// Waits until the editor is on screen, as a flow starts from it: the panel painted or, at a first start, the
// quick start over it; then until nothing moves.
inline testing::AssertionResult editorShows(const Driver& driver, bool quickStart)
{
    const auto shows = waiting::waitFor(
        quickStart ? "the quick start on screen" : "the editor's panel on screen",
        [&]
        {
            const auto editor = editorPicture(driver);
            return quickStart ? quickStartShows(editor) : panelShows(editor);
        },
        driver.runFor);
    return shows ? editorHoldsStill(driver, "it showed") : shows;
}

// Waits for what the step was sent for. `before` is the editor's picture just before it.
inline testing::AssertionResult effectShows(const Step& step, const std::string& what, const Picture& before,
                                            const Driver& driver)
{
    switch (step.effect)
    {
    case Step::Effect::drawn:
    {
        const auto drawn = waiting::waitFor(
            "the editor to draw what " + what + " does",
            [&] { return differBeyondACaret(before, editorPicture(driver)); }, driver.runFor);
        return drawn ? editorHoldsStill(driver, what) : drawn;
    }
    case Step::Effect::windowShown:
        return waiting::waitFor(
            "the window \"" + step.window + "\" that " + what + " opens",
            [&] { return windowOnScreen(step.window); }, driver.runFor);
    case Step::Effect::windowGone:
    case Step::Effect::windowClosed:
    {
        const auto gone = waiting::waitFor(
            "the window \"" + step.window + "\" to go after " + what,
            [&] { return !windowOnScreen(step.window); }, driver.runFor);
        if (!gone || step.effect == Step::Effect::windowClosed)
            return gone;
        return waiting::waitFor(
            "the keyboard back in the plug-in's window after " + what,
            [&] { return plugInHasTheKeyboard(driver.at.hostWindow); }, driver.runFor);
    }
    case Step::Effect::clipboardHolds:
        return waiting::waitFor(
            "another program to get \"" + step.text + "\" from the X clipboard",
            [&] { return outputOf("xclip -o -selection clipboard 2>/dev/null") == step.text; },
            driver.runFor);
    case Step::Effect::none:
        break;
    }
    return testing::AssertionSuccess();
}

// Sends a step through the X server; a click in a window of a name waits for that window first.
inline testing::AssertionResult send(const Step& step, const std::string& what, const Driver& driver)
{
    if (step.kind == Step::Kind::windowClick)
    {
        const auto shown = waiting::waitFor(
            "the window \"" + step.text + "\" for " + what, [&] { return windowOnScreen(step.text); },
            driver.runFor);
        if (!shown)
            return shown;
        // The framework's menu takes no button release in its first 250 ms on screen, so that the release of
        // the press that opened it chooses nothing; a user's click on a row comes later than that.
        if (step.text == "menu")
            driver.runFor(300);
    }
    if (std::system(commandFor(step, driver).c_str()) != 0)
        return testing::AssertionFailure() << what << " failed: " << commandFor(step, driver);
    return testing::AssertionSuccess();
}

inline std::string currentTestName()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string("test");
}

inline void expectNoKeysInHost(const Driver& driver, const std::string& after)
{
    if (!driver.keysInHost)
        return;
    ASSERT_EQ(driver.keysInHost(), 0) << "keys reached the host's own windows by " << after << "; "
                                      << whereTheKeyboardIs(driver.at.hostWindow);
}

// Takes the steps in turn, each once the one before has shown its effect. When an effect never shows, the
// editor as it was then is kept in the render folder. A flow that makes the disk refuse writes or takes the
// opener away passes what it changed around the plug-in.
inline void takeSteps(const std::vector<Step>& steps, Driver& driver, FlowSurroundings* around = nullptr)
{
    for (size_t index = 0; index < steps.size(); ++index)
    {
        const auto& step = steps[index];
        const auto what = describe(step, index);
        if (step.kind == Step::Kind::pastedElsewhere)
        {
            EXPECT_EQ(pastedByAnotherProgram(driver), step.text) << what;
            continue;
        }
        if (step.kind == Step::Kind::reopen)
        {
            const auto placed = driver.reopen();
            ASSERT_TRUE(placed.has_value()) << "the reopened editor never got the keyboard";
            driver.at = *placed;
            ASSERT_TRUE(editorShows(driver, false)) << what;
            continue;
        }
        if (step.kind == Step::Kind::refuseWrites || step.kind == Step::Kind::withoutOpener)
        {
            ASSERT_NE(around, nullptr) << what << " needs a flow around it";
            if (step.kind == Step::Kind::refuseWrites)
                ASSERT_TRUE(refuseWrites(*around, step.text)) << what;
            else
                around->noOpener = std::make_unique<PathWithoutOpener>();
            continue;
        }
        const auto before = editorPicture(driver);
        if (step.kind != Step::Kind::wait)
        {
            ASSERT_TRUE(send(step, what, driver));
        }
        // A step followed by a wait leaves the waiting to it: what the step does shows in another window.
        if (index + 1 < steps.size() && steps[index + 1].kind == Step::Kind::wait)
            continue;
        auto shown = effectShows(step, what, before, driver);
        if (shown && driver.keyboardInPlugIn && clickInTheEditor(step))
            shown = plugInTakesTheKeyboard(driver.at.hostWindow, driver.runFor);
        if (!shown)
            keepForALook(editorPicture(driver),
                         "step_" + std::to_string(index + 1) + "_not_shown_in_" +
                             std::regex_replace(currentTestName(), std::regex("/"), "_"));
        ASSERT_TRUE(shown);
        ASSERT_NO_FATAL_FAILURE(expectNoKeysInHost(driver, what));
    }
}

// A flow from the editor's opening: its steps, then its presets on disk.
inline void run(const Flow& flow, Driver driver)
{
    ASSERT_TRUE(editorShows(driver, flow.firstStart));
    {
        FlowSurroundings around;
        takeSteps(flow.steps, driver, &around);
        if (testing::Test::HasFatalFailure())
            return;
        if (around.filesThen)
        {
            EXPECT_EQ(disksituations::differences(*around.filesThen, FlowSurroundings::files()), "")
                << flow.what << ": files changed on disk";
        }
    }
    // The disk takes writes again and the settings folder is back: the presets are where they were saved.
    const auto file = [](const std::string& name) { return presetsFolder() / (name + ".solk"); };
    for (const auto& preset : flow.saved)
        EXPECT_TRUE(waiting::waitFor(
            "the preset file " + file(preset.name).string(),
            [&] { return std::filesystem::exists(file(preset.name)); }, driver.runFor));
    for (const auto& name : flow.deleted)
        EXPECT_TRUE(waiting::waitFor(
            "the deleted preset's file " + file(name).string() + " to go",
            [&] { return !std::filesystem::exists(file(name)); }, driver.runFor));
    expectNoKeysInHost(driver, "the flow's end");
}

// The settings file of a first start: none.
inline void forgetSettings()
{
    std::error_code ignored;
    std::filesystem::remove(settingsFolder() / "settings.xml", ignored);
}

inline void forgetPresets()
{
    std::error_code ignored;
    std::filesystem::remove_all(presetsFolder(), ignored);
}

// The value of an attribute of the preset file's root element; empty when there is none.
inline std::string attributeOf(const std::string& fileText, const std::string& name)
{
    std::smatch match;
    const std::regex attribute("\\s" + name + "=\"([^\"]*)\"");
    return std::regex_search(fileText, match, attribute) ? match[1].str() : std::string();
}

inline bool sameValue(const std::string& actual, const std::string& expected)
{
    char* end = nullptr;
    const double number = std::strtod(expected.c_str(), &end);
    if (end == expected.c_str() || *end != '\0' || actual.empty())
        return actual == expected;
    return std::abs(std::strtod(actual.c_str(), nullptr) - number) < 0.01;
}

// What a flow starts from: no user presets, and the quiet settings of the tests or, for a first start, no
// settings file at all.
inline testing::AssertionResult startFrom(const Flow& flow)
{
    if (!writeQuietEditorSettings())
        return testing::AssertionFailure() << "the settings file was not written";
    forgetPresets();
    if (flow.firstStart)
        forgetSettings();
    return testing::AssertionSuccess();
}

inline void expectSaved(const Flow& flow)
{
    if (!flow.logged.empty())
    {
        std::ifstream in(settingsFolder() / "logs" / "solk.log");
        std::stringstream log;
        log << in.rdbuf();
        for (auto text : flow.logged)
        {
            if (const auto at = text.find("{settings}"); at != std::string::npos)
                text.replace(at, 10, settingsFolder().string());
            EXPECT_NE(log.str().find(text), std::string::npos) << flow.what << ": the log lacks " << text;
        }
    }
    for (const auto& name : flow.deleted)
        EXPECT_FALSE(std::filesystem::exists(presetsFolder() / (name + ".solk")))
            << flow.what << ": " << name;
    for (const auto& preset : flow.saved)
    {
        const auto file = presetsFolder() / (preset.name + ".solk");
        std::ifstream in(file);
        ASSERT_TRUE(in.good()) << flow.what << ": no preset file " << file;
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(attributeOf(text.str(), "presetName"), preset.name) << flow.what;
        for (const auto& [name, value] : preset.attributes)
            EXPECT_TRUE(sameValue(attributeOf(text.str(), name), value))
                << flow.what << ": " << preset.name << " has " << name << "=\""
                << attributeOf(text.str(), name) << "\", not " << value;
    }
}
} // namespace editorflows
