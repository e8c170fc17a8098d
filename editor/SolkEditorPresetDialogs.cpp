/*
 * Saves and edits user presets and exports and imports preset files. Save-as and metadata editing
 * open a PresetMetaPlate whose callback returns true once it is done; saveAsWith handles each
 * result of the store, asking before it replaces a taken name and then retrying with replace set.
 * Import and export go through one asynchronous FileChooser, whose result is routed to
 * openChosenPresetFile or writeChosenPresetFile. Each deferred callback holds a SafePointer to the
 * editor and does nothing once the editor is gone, and problems reach the user through showAlert.
 */
#include "editor/SolkEditor.h"

#include "processor/FactoryPresets.h"
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"
#include "processor/SolkProcessor.h"
#include "uikit/AlertDialogs.h"
#include "uikit/PresetMetaPlate.h"

namespace
{
const juce::String productName = juce::String::fromUTF8("S\xc3\x98LK");
const juce::String presetFilePattern = "*.solk";
const juce::String nameNotLegal = "Please give the preset a name a file can have.";
const juce::String notSaved = "The preset could not be saved: ";
const juce::String notEditable = "The preset cannot be edited: ";
const juce::String unnamedPreset = "My preset";
constexpr float plateScale = 10.0f / 9.0f;

orbel::PresetMetaPlate::Options plateOptions()
{
    orbel::PresetMetaPlate::Options options;
    // "User" leads the category list, followed by the factory categories.
    options.categories.add("User");
    options.categories.addArray(marqen::factoryCategories());
    options.parseTags = [](const juce::String& text) { return marqen::parseTags(text); };
    // The known tags are every factory preset's tags, without duplicates, then sorted.
    for (const auto& preset : marqen::factoryPresets())
        for (const auto& tag : preset.tags)
            options.knownTags.addIfNotAlreadyThere(tag);
    options.knownTags.sort(false);
    return options;
}

orbel::PresetMetaPlate::Values plateValues(const juce::String& name, const marqen::PresetMeta& meta)
{
    return {name, meta.category, meta.tags, meta.description};
}

marqen::PresetMeta presetMeta(const juce::String& category, const juce::StringArray& tags,
                              const juce::String& description)
{
    marqen::PresetMeta meta;
    meta.category = category;
    meta.tags = tags;
    meta.description = description;
    return meta;
}

// What went wrong with a user preset's file, as the end of a sentence.
juce::String problemText(marqen::PresetFileProblem problem, const orbel::DiskWrite& disk = {})
{
    // The description ends with a full stop, so callers can place it after a prefix such as
    // notSaved.
    return marqen::describe(marqen::PresetFileOutcome{problem, disk}) + ".";
}

juce::String notWrittenText(const orbel::DiskWrite& why)
{
    return notSaved + problemText(marqen::PresetFileProblem::notWritten, why);
}

// Where the file dialogs start: the presets folder when it exists (it is not created here), else the
// user's documents.
juce::File presetFileDialogFolder()
{
    const auto presets = marqen::presetsFolder();
    // An empty path counts as no presets folder.
    if (presets.getFullPathName().isNotEmpty() && presets.isDirectory())
        return presets;
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // With neither folder present an empty File is returned.
    return documents.isDirectory() ? documents : juce::File();
}
} // namespace

// The store's legal form of the name: a name such as "~x" or "../x" would otherwise name a file outside
// the folder, and ".x" a hidden one.
juce::File SolkEditor::proposedPresetFile(const juce::String& presetName)
{
    const auto folder = presetFileDialogFolder();
    const auto legalName = marqen::legalPresetName(presetName);
    // A name with no legal form falls back to "My preset.solk".
    const auto fileName = (legalName.isNotEmpty() ? legalName : unnamedPreset) + ".solk";
    // With no start folder the result is an empty File rather than a bare file name.
    return folder == juce::File() ? juce::File() : folder.getChildFile(fileName);
}

void SolkEditor::reloadPresetBrowser()
{
    if (presetBrowser != nullptr)
        presetBrowser->reload();
}

void SolkEditor::showSaveAs()
{
    const auto record = processor.platform.makeSaveRecord();
    // The plate's own SafePointer is shared into its callback and filled once show returns, so
    // saveAsWith can close the plate after a later confirmation.
    auto plate = std::make_shared<juce::Component::SafePointer<orbel::PresetMetaPlate>>();
    *plate = orbel::PresetMetaPlate::show(
        view, "Save preset", true, plateValues(record.name, record.meta), plateOptions(),
        [safe = juce::Component::SafePointer<SolkEditor>(this),
         plate](const orbel::PresetMetaPlate::Values& values)
        {
            auto* editor = safe.getComponent();
            // A vanished editor reports done; the first attempt never replaces.
            return editor == nullptr || editor->saveAsWith(values.name, values.category, values.tags,
                                                           values.description, false, *plate);
        },
        plateScale);
}

bool SolkEditor::saveAsWith(const juce::String& name, const juce::String& category,
                            const juce::StringArray& tags, const juce::String& description, bool replace,
                            juce::Component::SafePointer<orbel::PresetMetaPlate> plate)
{
    orbel::DiskWrite why;
    switch (processor.platform.saveUserPreset(name, presetMeta(category, tags, description), replace, &why))
    {
    case marqen::presetSaved:
        reloadPresetBrowser();
        return true;
    // A taken name returns false, leaving the plate open behind the question; REPLACE retries with
    // replace set and closes the plate only if that save worked and the plate still exists. The
    // name quoted is the legal form, the one actually in conflict.
    case marqen::presetNameTaken:
        orbel::askYesNo(
            this, &menuLook, "Save preset",
            "A preset named \"" + marqen::legalPresetName(name) + "\" exists. Replace it?", "REPLACE",
            "CANCEL",
            [safe = juce::Component::SafePointer<SolkEditor>(this), name, category, tags, description, plate]
            {
                auto* editor = safe.getComponent();
                if (editor != nullptr && editor->saveAsWith(name, category, tags, description, true) &&
                    plate != nullptr)
                    plate->close();
            });
        return false;
    case marqen::presetNameIllegal:
        showAlert(nameNotLegal);
        return false;
    case marqen::presetNotWritten:
        showAlert(notWrittenText(why));
        return false;
    // Any other result is treated as done.
    default:
        return true;
    }
}

void SolkEditor::savePreset()
{
    const auto info = processor.platform.getPresetInfo();
    // Only a preset loaded from a user file (source 1) is saved in place; anything else asks for a
    // name.
    if (info.source != 1)
        return showSaveAs();
    // The stored file is read back so the in-place save keeps its category, tags and description;
    // an unreadable file falls back to save-as.
    const auto stored = marqen::readPresetFile(marqen::userPresetFile(info.name));
    if (!stored.valid)
        return showSaveAs();

    orbel::DiskWrite why;
    // Replace is set, because the file being overwritten is the loaded preset itself.
    switch (processor.platform.saveUserPreset(info.name, stored.meta, true, &why))
    {
    case marqen::presetSaved:
        reloadPresetBrowser();
        break;
    // An illegal stored name sends the user through save-as to choose another.
    case marqen::presetNameIllegal:
        showSaveAs();
        break;
    case marqen::presetNotWritten:
        showAlert(notWrittenText(why));
        break;
    default:
        break;
    }
}

void SolkEditor::showEditMeta(const juce::String& presetName)
{
    const auto stored = marqen::readUserPreset(presetName);
    // A preset that cannot be read is reported, and no plate opens.
    if (stored.problem != marqen::PresetFileProblem::none)
        return showAlert(notEditable + problemText(stored.problem));
    orbel::PresetMetaPlate::show(
        view, "Edit preset", false, plateValues(presetName, stored.preset.meta), plateOptions(),
        [safe = juce::Component::SafePointer<SolkEditor>(this),
         presetName](const orbel::PresetMetaPlate::Values& values)
        {
            // The returned name is ignored: editing never renames.
            auto* editor = safe.getComponent();
            if (editor == nullptr)
                return true;
            orbel::DiskWrite why;
            const auto problem = editor->processor.platform.editPresetMeta(
                presetName, presetMeta(values.category, values.tags, values.description), &why);
            // A failed edit reports why and returns false; a successful one reloads the browser
            // and returns true.
            if (problem != marqen::PresetFileProblem::none)
            {
                editor->showAlert(notSaved + problemText(problem, why));
                return false;
            }
            editor->reloadPresetBrowser();
            return true;
        },
        plateScale);
}

void SolkEditor::loadPresetFile()
{
    // The dialog starts in the presets folder if it exists, else in the documents folder.
    launchPresetFileChooser("Load preset file", presetFileDialogFolder(),
                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                            &SolkEditor::openChosenPresetFile);
}

// One chooser at a time: a new dialog replaces (and so closes) the one before. Once the dialog has closed,
// the keyboard goes back to what had it in the editor before anything chosen is acted on.
void SolkEditor::launchPresetFileChooser(const juce::String& title, const juce::File& start, int chooserFlags,
                                         void (SolkEditor::*onChosen)(const juce::File&))
{
    // Assigning a new chooser destroys the one before.
    fileChooser = std::make_unique<juce::FileChooser>(title, start, presetFilePattern);
    fileChooser->launchAsync(
        chooserFlags,
        [safe = juce::Component::SafePointer<SolkEditor>(this), onChosen,
         returnFocus = orbel::keptfocus::returnLater(this)](const juce::FileChooser& chooser)
        {
            returnFocus();
            // The handler runs only if the editor still exists; a cancelled dialog gives an empty
            // File, which both handlers ignore.
            if (auto* editor = safe.getComponent())
                (editor->*onChosen)(chooser.getResult());
        });
}

void SolkEditor::openChosenPresetFile(const juce::File& file)
{
    // An empty path means the dialog was cancelled.
    if (file.getFullPathName().isEmpty())
        return;
    // Any load failure is reported as a file of another kind.
    if (!processor.platform.loadPresetFromFile(file))
        showAlert("This is not a " + productName + " preset file.");
}

void SolkEditor::savePresetFile()
{
    // The dialog proposes the current preset's name inside the presets folder.
    launchPresetFileChooser("Save preset file", proposedPresetFile(processor.platform.getPresetName()),
                            juce::FileBrowserComponent::saveMode |
                                juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting,
                            &SolkEditor::writeChosenPresetFile);
}

void SolkEditor::writeChosenPresetFile(const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    // The file written is not always the one chosen: a name typed without ".solk" gets it added, and in the
    // presets folder the name takes its legal form, as a preset saved there under that name would. The
    // dialog's overwrite warning did not cover that file.
    const auto target = marqen::presetFileTarget(file);
    // An empty target means the name has no legal form.
    if (target == juce::File())
        return showAlert(nameNotLegal);
    // A question is needed only when the completed name differs from the chosen one and already
    // exists; an unchanged name was covered by the dialog's own warning.
    if (target != file && target.exists())
    {
        orbel::askYesNo(this, &menuLook, "Save preset file",
                        "A file named \"" + target.getFileName() + "\" exists. Replace it?", "REPLACE",
                        "CANCEL",
                        [safe = juce::Component::SafePointer<SolkEditor>(this), file]
                        {
                            // The confirmation passes on the file as chosen, not the completed
                            // target, with replacing allowed.
                            if (auto* editor = safe.getComponent())
                                editor->writePresetFile(file, true);
                        });
        return;
    }
    writePresetFile(file, false);
}

void SolkEditor::writePresetFile(const juce::File& file, bool replaceCompletedName)
{
    orbel::DiskWrite why;
    const bool written = processor.platform.saveToFile(
        file, [replaceCompletedName](const juce::File&) { return replaceCompletedName; }, &why);
    if (!written)
        showAlert(why ? juce::String("The preset file could not be written.")
                      : "The preset file could not be written: " + orbel::describe(why, "its folder") + ".");
    // The browser reloads whether or not the write succeeded.
    reloadPresetBrowser();
}

void SolkEditor::showAlert(const juce::String& message)
{
    // Each alert is titled with the product name and drawn with the menu look.
    orbel::showMessage(this, &menuLook, productName, message);
}

std::function<void(const juce::String&)> SolkEditor::alertTeller()
{
    // Holds only a SafePointer, so a teller kept by a folder opener or the about card does nothing
    // once the editor is gone.
    return [safe = juce::Component::SafePointer<SolkEditor>(this)](const juce::String& message)
    {
        if (auto* editor = safe.getComponent())
            editor->showAlert(message);
    };
}
