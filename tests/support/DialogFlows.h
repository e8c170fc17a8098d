#pragma once

// Ways through the dialogs that open in windows of their own over the editor: the preset browser's rename
// question and the framework's file dialogs for loading and saving a preset file. Each dialog takes the keys
// typed right after it opens, with no click first, and closes on Escape; once it has closed the keys are the
// editor's again, with no click either. The same table runs in the framework's VST3 hosting and in the
// project's CLAP host.

#include "EditorKeyboardFlows.h"

namespace editorflows
{
// The main menu's "Load preset file…" and "Save preset file…" rows, and the browser's row menu on its first
// row: "Rename..." and "Delete...". The dialog's window is waited for after them.
const std::vector<Step> openLoadFileDialog{opens("menu", click(at::menuKey)), keys("Down Down Return")};
const std::vector<Step> openSaveFileDialog{opens("menu", click(at::menuKey)), keys("Down Down Down Return")};
const std::vector<Step> openRenameQuestion{rightClick(at::browserFirstRow),
                                           keys("Down Down Down Down Return")};
const std::vector<Step> openDeleteQuestion{rightClick(at::browserFirstRow),
                                           keys("Down Down Down Down Down Return")};

// The browser open on the one user preset it finds.
inline std::vector<Step> browserOnOneUserPreset(const char* name)
{
    return saveAs(name) + std::vector<Step>{click(at::presetName), click(at::browserSearch), type(name)};
}

// The question for a new name of a user preset, on screen.
inline std::vector<Step> renameQuestionFor(const char* name)
{
    return browserOnOneUserPreset(name) + openRenameQuestion +
           std::vector<Step>{windowShown("Rename preset")};
}

// The file dialogs, on screen. Both open in the presets folder when it exists: each flow saves a preset
// before.
inline std::vector<Step> loadFileDialog()
{
    return openLoadFileDialog + std::vector<Step>{windowShown("Load preset file")};
}

inline std::vector<Step> saveFileDialog()
{
    return openSaveFileDialog + std::vector<Step>{windowShown("Save preset file")};
}

inline std::vector<Step> typedPunch(const char* value)
{
    return {ctrlClick(at::punchKnob), type(value), keys("Return")};
}

inline const std::vector<Flow>& dialogFlows()
{
    static const std::vector<Flow> table{
        {"the rename question takes the new name typed at once",
         false,
         renameQuestionFor("Old Name") + std::vector<Step>{unseen(type("New Name")), keys("Return"),
                                                           windowGone("Rename preset"), keys("Escape")},
         {{"New Name"}},
         {"Old Name"}},
        {"Escape closes the rename question; Escape then closes the browser",
         false,
         renameQuestionFor("Kept Name") + std::vector<Step>{keys("Escape"), windowGone("Rename preset")} +
             escapeFromBrowser("After Rename"),
         {{"Kept Name"}, {"After Rename", {{"punch", "70"}}}}},
        {"the load dialog's file field takes a name typed at once, and Return loads that file; Ctrl+Z then "
         "undoes the load with no click",
         false,
         typedPunch("70") + saveAs("Seventy") + typedPunch("20") + loadFileDialog() +
             std::vector<Step>{unseen(type("Seventy.solk")), keys("Return"), windowGone("Load preset file"),
                               keys("ctrl+z")} +
             saveAs("Loaded And Undone"),
         {{"Seventy", {{"punch", "70"}}}, {"Loaded And Undone", {{"punch", "20"}}}}},
        {"Escape closes the load dialog; Ctrl+Z then undoes in the editor with no click",
         false,
         saveAs("Before Load Dialog") + typedPunch("30") + loadFileDialog() +
             std::vector<Step>{keys("Escape"), windowGone("Load preset file"), keys("ctrl+z")} +
             saveAs("After Load Dialog"),
         {{"Before Load Dialog"}, {"After Load Dialog", {{"punch", "50"}}}}},
        {"the save dialog's file field takes a name typed at once, and Return writes that file; Ctrl+Z then "
         "undoes in the editor with no click",
         false,
         typedPunch("40") + saveAs("Forty") + saveFileDialog() +
             std::vector<Step>{unseen(type("Exported")), keys("Return"), windowGone("Save preset file"),
                               keys("ctrl+z")} +
             saveAs("Undone After Export"),
         {{"Forty", {{"punch", "40"}}},
          {"Exported", {{"punch", "40"}}},
          {"Undone After Export", {{"punch", "50"}}}}},
        {"Escape closes the save dialog; Ctrl+Z then undoes in the editor with no click",
         false,
         saveAs("Before Save Dialog") + typedPunch("60") + saveFileDialog() +
             std::vector<Step>{keys("Escape"), windowGone("Save preset file"), keys("ctrl+z")} +
             saveAs("After Save Dialog"),
         {{"Before Save Dialog"}, {"After Save Dialog", {{"punch", "50"}}}}},
    };
    return table;
}
} // namespace editorflows
