#pragma once

// Ways through the dialogs that open in windows of their own over the editor: the preset browser's rename
// question and the framework's file dialogs for loading and saving a preset file. Each dialog takes the keys
// typed right after it opens, with no click first, and closes on Escape. The same table runs in the
// framework's VST3 hosting and in the project's CLAP host.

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
        {"the load dialog's file field takes a name typed at once, and Return loads that file",
         false,
         typedPunch("70") + saveAs("Seventy") + typedPunch("20") + loadFileDialog() +
             std::vector<Step>{unseen(type("Seventy.solk")), keys("Return"),
                               windowClosed("Load preset file")} +
             saveAs("Loaded"),
         {{"Seventy", {{"punch", "70"}}}, {"Loaded", {{"punch", "70"}}}}},
        {"Escape closes the load dialog",
         false,
         saveAs("Before Load Dialog") + typedPunch("30") + loadFileDialog() +
             std::vector<Step>{keys("Escape"), windowClosed("Load preset file")} +
             saveAs("After Load Dialog"),
         {{"Before Load Dialog"}, {"After Load Dialog", {{"punch", "30"}}}}},
        {"the save dialog's file field takes a name typed at once, and Return writes that file",
         false,
         typedPunch("40") + saveAs("Forty") + saveFileDialog() +
             std::vector<Step>{unseen(type("Exported")), keys("Return"), windowClosed("Save preset file")},
         {{"Forty", {{"punch", "40"}}}, {"Exported", {{"punch", "40"}}}}},
        {"Escape closes the save dialog",
         false,
         saveAs("Before Save Dialog") + typedPunch("60") + saveFileDialog() +
             std::vector<Step>{keys("Escape"), windowClosed("Save preset file")} +
             saveAs("After Save Dialog"),
         {{"Before Save Dialog"}, {"After Save Dialog", {{"punch", "60"}}}}},
    };
    return table;
}
} // namespace editorflows
