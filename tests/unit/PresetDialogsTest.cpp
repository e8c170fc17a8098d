// The editor's preset save, edit and file commands against real files in a temporary home: the plates they
// open, the replace question, bad names, write failures and the files they leave behind.
#include "processor/FactoryPresets.h"
#include "processor/PresetStore.h"
#include "uikit/PresetMetaPlate.h"
#include "unit/EditorMenuSupport.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace menutest;

// Static-only helper the tests use to reach the editor's dialog paths directly: saving under a
// given name, opening or writing a chosen file, and finding the plate that is on screen.
struct SolkEditorDialogTestAccess
{
    static void saveAsWith(SolkEditor& e, const juce::String& name, bool replace)
    {
        // Always saves under the category "User", with two empty arguments; replace=false makes
        // the editor ask before overwriting a taken name, and replace=true overwrites without
        // asking.
        e.saveAsWith(name, "User", {}, {}, replace);
    }
    static void openChosen(SolkEditor& e, const juce::File& file) { e.openChosenPresetFile(file); }
    static void writeChosen(SolkEditor& e, const juce::File& file) { e.writeChosenPresetFile(file); }
    static orbel::PresetMetaPlate* plate(SolkEditor& e)
    {
        // Returns the first visible PresetMetaPlate among the view's direct children. A hidden
        // plate counts as closed, so nullptr means no plate is showing.
        for (auto* child : e.view.getChildren())
            if (auto* plate = dynamic_cast<orbel::PresetMetaPlate*>(child);
                plate != nullptr && plate->isVisible())
                return plate;
        return nullptr;
    }
};

namespace marqen
{
// Declared in the marqen namespace so googletest finds it through argument-dependent lookup. A
// failed PresetInfo comparison then prints the name, source and slot instead of raw bytes.
static void PrintTo(const PresetInfo& info, std::ostream* out)
{
    *out << '"' << info.name << "\" source " << info.source << " slot " << info.slot;
}
} // namespace marqen

namespace
{
using Access = SolkEditorDialogTestAccess;

// A file where the presets folder should be.
juce::String presetsFolderIsAFile()
{
    // Built from the live folder path, so it matches the store's alert wherever the temporary home
    // is. Callers add the product prefix in front.
    return "The preset could not be saved: \"" + marqen::presetsFolder().getFullPathName() +
           "\" is a file, not a folder.";
}

// Adds a folder outside the presets folder to the editor fixture, for file commands that must keep
// the name the user chose.
struct PresetDialogs : EditorFixture
{
    // Created fresh for each test and removed with everything in it afterwards, so files written
    // there by one test never reach another.
    PresetDialogs() { outside.createDirectory(); }
    ~PresetDialogs() override { outside.deleteRecursively(); }

    // Writes through the store and not the editor, so a test can start with a known preset on
    // disk. The folder is created first, because the fixture's home may not have one yet.
    static void writeUserPreset(const juce::String& name, float mix, const marqen::PresetMeta& meta = {})
    {
        marqen::PresetData data;
        data.name = name;
        data.meta = meta;
        data.values.set("mix", mix);
        marqen::presetsFolder().createDirectory();
        ASSERT_TRUE(marqen::writePresetFile(marqen::userPresetFile(name), data));
    }

    static marqen::PresetData stored(const juce::String& name)
    {
        // Reads the file back from disk, so the checks see what was actually written and not what
        // the editor holds.
        return marqen::readPresetFile(marqen::userPresetFile(name));
    }

    static juce::String boxText(orbel::PresetMetaPlate& plate, const juce::String& id)
    {
        auto* box = dynamic_cast<juce::TextEditor*>(plate.findChildWithID(id));
        // A missing box gives the text "<no box>", so the test fails as a text mismatch instead of
        // dereferencing null.
        return box != nullptr ? box->getText() : "<no box>";
    }

    void pressSave()
    {
        auto* plate = Access::plate(*editor);
        ASSERT_NE(plate, nullptr);
        // Return on the plate acts as its SAVE button. The pump then lets queued work run, such as
        // the alert, the replace question or the plate closing.
        plate->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        pump();
    }

    // Initialised from the base fixture's home, which is constructed before this member.
    juce::File outside = home.path().getChildFile("elsewhere");
};

juce::TextEditor& boxOf(orbel::PresetMetaPlate& plate, const juce::String& id)
{
    // Used only where the box is known to exist; the cast result is dereferenced without a check.
    return *dynamic_cast<juce::TextEditor*>(plate.findChildWithID(id));
}

// A click on the plate at a point of its card, as the user's mouse gives it.
void clickCard(orbel::PresetMetaPlate& plate, juce::Point<float> onCard)
{
    // Takes the name box as lying 35 to the right of and 82 below the card's corner. Adding a
    // card-relative point then gives plate coordinates; for example, {443, 154} lands 443 right
    // and 154 down from that corner.
    const auto card = boxOf(plate, "name").getPosition().toFloat() - juce::Point<float>(35, 82);
    const auto at = card + onCard;
    // Calls the plate's mouseDown directly, with the plate as both event and originating
    // component, one click and no drag. The event is not routed through the desktop.
    plate.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0, 0, 0,
                                     &plate, &plate, {}, at, {}, 1, false));
    pump();
}

// Tags as typed into the tag row: each comma makes a chip.
void typeTags(orbel::PresetMetaPlate& plate, const juce::String& text)
{
    clickCard(plate, {443, 154});
    auto& tagBox = boxOf(plate, "tag");
    for (const auto character : text)
    {
        // Inserts one character at a time and pumps after each one, so the plate reacts to every
        // comma before the next character arrives, as it would while a user types.
        tagBox.insertTextAtCaret(juce::String::charToString(character));
        pump();
    }
}

// Repeats text count times; the byte counts in the name tests below depend on it.
juce::String times(const juce::String& text, int count)
{
    return juce::String::repeatedString(text, count);
}

// The presets folder without write permission for the time of one action. Root writes anywhere, so a run
// as root acts as the user "nobody" meanwhile.
class PresetsFolderReadOnly
{
  public:
    PresetsFolderReadOnly()
    {
        // Mode 0555 gives read and search to everyone and write to no one. The change is made
        // before the effective user changes, while the process still owns the folder.
        EXPECT_EQ(::chmod(path.toRawUTF8(), 0555), 0);
        if (asRoot)
        {
            // Only a root run switches its effective user; a non-root run is already refused by
            // the mode alone.
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~PresetsFolderReadOnly()
    {
        if (asRoot)
        {
            // Root is restored before the mode, because chmod back to 0755 needs the folder's
            // owner or root.
            EXPECT_EQ(::seteuid(0), 0);
        }
        EXPECT_EQ(::chmod(path.toRawUTF8(), 0755), 0);
    }
    // Copying is deleted because a copy would undo the permissions and the user switch a second
    // time.
    PresetsFolderReadOnly(const PresetsFolderReadOnly&) = delete;
    PresetsFolderReadOnly& operator=(const PresetsFolderReadOnly&) = delete;

  private:
    // The path is captured once, so the destructor restores the same folder the constructor
    // changed.
    const juce::String path = marqen::presetsFolder().getFullPathName();
    // Read when the member is initialised, before the constructor body, so it records the user
    // from before any switch.
    const bool asRoot = ::geteuid() == 0;
};

marqen::PresetMeta vocalMeta()
{
    marqen::PresetMeta meta;
    meta.category = "Vocal";
    meta.tags = {"warm", "glue"};
    meta.description = "Holds a voice in place.";
    return meta;
}
} // namespace

TEST_F(PresetDialogs, SaveAsFromInitProposesMyPresetAndSavesAUserPreset)
{
    // The mix value set here must reach the file, which shows that saving stores the processor's
    // current state.
    setPlain(processor, "mix", 70.0f);
    editor->showSaveAs();
    auto* plate = Access::plate(*editor);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(boxText(*plate, "name"), "My preset");
    EXPECT_EQ(boxText(*plate, "description"), "");

    pressSave();
    const auto saved = stored("My preset");
    ASSERT_TRUE(saved.valid);
    EXPECT_EQ(saved.meta.category, "User");
    EXPECT_EQ((float)saved.values["mix"], 70.0f);
    // After saving, the new user preset becomes the processor's current preset.
    EXPECT_EQ(processor.platform.getPresetInfo(), (marqen::PresetInfo{"My preset", 1, 0}));
    EXPECT_EQ(Access::plate(*editor), nullptr) << "the plate closes after saving";
}

TEST_F(PresetDialogs, SavingOverAnExistingNameAsksFirst)
{
    writeUserPreset("Glue", 40.0f);
    setPlain(processor, "mix", 70.0f);

    // The file already holds mix 40. CANCEL must leave it untouched, which the next check proves.
    Access::saveAsWith(*editor, "Glue", false);
    EXPECT_EQ(newestAlertText(), "Save preset. A preset named \"Glue\" exists. Replace it?");
    answerNewestAlert("CANCEL");
    EXPECT_EQ((float)stored("Glue").values["mix"], 40.0f);

    // Blanks around the name are trimmed before the check, so "  Glue " still finds the taken name
    // and asks the same question.
    Access::saveAsWith(*editor, "  Glue ", false);
    EXPECT_EQ(newestAlertText(), "Save preset. A preset named \"Glue\" exists. Replace it?");
    answerNewestAlert("REPLACE");
    EXPECT_EQ((float)stored("Glue").values["mix"], 70.0f);
    EXPECT_TRUE(openAlerts().isEmpty());
}

TEST_F(PresetDialogs, FailedSavesTellWhy)
{
    // Alerts for failed saves start with this product prefix, while the replace question starts
    // with "Save preset." instead.
    const auto product = utf8("S\xc3\x98LK. ");
    // The store refuses "CON" as a file name, and the editor shows the plain-language alert for
    // that.
    Access::saveAsWith(*editor, "CON", false);
    EXPECT_EQ(newestAlertText(), product + "Please give the preset a name a file can have.");
    closeAllAlerts();

    marqen::presetsFolder().deleteRecursively();
    // A regular file now sits where the presets folder should be, so the store cannot write into
    // it.
    ASSERT_TRUE(marqen::presetsFolder().replaceWithText("a file where the folder should be"));
    Access::saveAsWith(*editor, "Glue", false);
    EXPECT_EQ(newestAlertText(), product + presetsFolderIsAFile());
    closeAllAlerts();
    // Removes that file so the fixture's later cleanup finds no stray file in place of the folder.
    marqen::presetsFolder().deleteFile();
}

// The store refuses the save: the same plate stays open with everything typed, so only the fault needs
// correcting, and the second SAVE stores all of it.
TEST_F(PresetDialogs, ARefusedSaveKeepsThePlateWithWhatWasTyped)
{
    // A factory preset other than Init: the plate starts with its category and tags.
    const auto& factory = marqen::factoryPresets()[1];
    // A factory preset whose category differs from "User" makes it visible that the retried save
    // keeps the category.
    ASSERT_NE(factory.category, "User");
    // The expected tags are the factory tags first, then the typed ones in typing order;
    // addIfNotAlreadyThere keeps a duplicate typed tag from being counted twice.
    auto expectedTags = factory.tags;
    expectedTags.addIfNotAlreadyThere("ducked");
    expectedTags.addIfNotAlreadyThere("slow");

    const struct
    {
        const char* typedName;
        bool folderIsAFile;
        juce::String alert;
    } cases[] = {
        {"CON", false, "Please give the preset a name a file can have."},
        {"Glue", true, presetsFolderIsAFile()},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no presets folder. Only the second case then turns that path into
        // a file.
        marqen::presetsFolder().deleteRecursively();
        if (c.folderIsAFile)
        {
            ASSERT_TRUE(marqen::presetsFolder().replaceWithText("a file where the folder should be"));
        }
        // pump(100) gives the factory load time to settle before the plate reads the preset's
        // category and tags.
        ASSERT_TRUE(processor.platform.loadFactoryPreset(1, true));
        pump(100);

        editor->showSaveAs();
        // A SafePointer becomes null if the plate is deleted, so the checks below can tell a
        // closed plate from a dangling one.
        juce::Component::SafePointer<orbel::PresetMetaPlate> plate = Access::plate(*editor);
        ASSERT_NE(plate, nullptr);
        // With false, setText sends no change message, so the boxes are filled without the plate
        // reacting as if the user typed.
        boxOf(*plate, "name").setText(c.typedName, false);
        typeTags(*plate, "ducked,slow,");
        boxOf(*plate, "description").setText("Holds a voice in place.", false);

        pressSave();
        EXPECT_EQ(newestAlertText(), utf8("S\xc3\x98LK. ") + c.alert) << c.typedName;
        ASSERT_NE(plate, nullptr) << c.typedName;
        EXPECT_EQ(Access::plate(*editor), plate.getComponent()) << c.typedName << ": still open";
        EXPECT_EQ(boxText(*plate, "name"), c.typedName);
        EXPECT_EQ(boxText(*plate, "description"), "Holds a voice in place.");
        closeAllAlerts();

        // Clears whatever sits at the folder's path, the blocking file in the second case, so the
        // save under a legal name can succeed.
        marqen::presetsFolder().deleteFile();
        boxOf(*plate, "name").setText("Vox 2", false);
        pressSave();
        EXPECT_TRUE(openAlerts().isEmpty());
        EXPECT_EQ(Access::plate(*editor), nullptr) << c.typedName << ": saved, the plate closes";
        const auto saved = stored("Vox 2");
        ASSERT_TRUE(saved.valid) << c.typedName;
        EXPECT_EQ(saved.meta.category, factory.category) << c.typedName;
        // Joining with "|" compares content and order together and prints readably if they differ.
        EXPECT_EQ(saved.meta.tags.joinIntoString("|"), expectedTags.joinIntoString("|")) << c.typedName;
        EXPECT_EQ(saved.meta.description, "Holds a voice in place.") << c.typedName;
    }
}

// The replace question is asked over the open plate: CANCEL leaves it with what was typed, REPLACE saves
// and closes it.
TEST_F(PresetDialogs, ATakenNameIsAskedAboutOverTheOpenPlate)
{
    writeUserPreset("Glue", 40.0f);
    setPlain(processor, "mix", 70.0f);

    editor->showSaveAs();
    juce::Component::SafePointer<orbel::PresetMetaPlate> plate = Access::plate(*editor);
    ASSERT_NE(plate, nullptr);
    boxOf(*plate, "name").setText("Glue", false);
    boxOf(*plate, "description").setText("Holds a voice in place.", false);

    pressSave();
    EXPECT_EQ(newestAlertText(), "Save preset. A preset named \"Glue\" exists. Replace it?");
    answerNewestAlert("CANCEL");
    // Lets the answer's handling finish before the test checks that the plate is still there.
    pump();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(Access::plate(*editor), plate.getComponent()) << "CANCEL keeps the plate";
    EXPECT_EQ(boxText(*plate, "name"), "Glue");
    EXPECT_EQ(boxText(*plate, "description"), "Holds a voice in place.");
    EXPECT_EQ((float)stored("Glue").values["mix"], 40.0f);

    // The second SAVE asks the same question again, because the name is still taken.
    pressSave();
    answerNewestAlert("REPLACE");
    pump();
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_EQ(Access::plate(*editor), nullptr) << "REPLACE saves and closes the plate";
    EXPECT_EQ((float)stored("Glue").values["mix"], 70.0f);
    EXPECT_EQ(stored("Glue").meta.description, "Holds a voice in place.");
}

TEST_F(PresetDialogs, SaveOverwritesTheCurrentUserPresetAndKeepsItsDescription)
{
    writeUserPreset("Vox", 40.0f, vocalMeta());
    // pump(100) lets the load settle, so the editor treats "Vox" as its current user preset before
    // SAVE.
    ASSERT_TRUE(processor.platform.loadUserPreset("Vox"));
    pump(100);
    setPlain(processor, "mix", 55.0f);

    // For a current user preset whose file exists, SAVE writes straight over it. The category,
    // tags and description come from that file and the values from the processor.
    editor->savePreset();
    EXPECT_EQ(Access::plate(*editor), nullptr) << "no plate for a user preset";
    const auto saved = stored("Vox");
    EXPECT_EQ((float)saved.values["mix"], 55.0f);
    EXPECT_EQ(saved.meta.category, "Vocal");
    EXPECT_EQ(saved.meta.tags, juce::StringArray({"warm", "glue"}));
    EXPECT_EQ(saved.meta.description, "Holds a voice in place.");

    // Once its file is gone (or for a factory preset) SAVE asks for a name instead.
    marqen::userPresetFile("Vox").deleteFile();
    // With the file gone, SAVE opens the plate with the old name proposed, and nothing is written
    // until the plate is confirmed.
    editor->savePreset();
    ASSERT_NE(Access::plate(*editor), nullptr);
    EXPECT_EQ(boxText(*Access::plate(*editor), "name"), "Vox");
    EXPECT_FALSE(marqen::userPresetFile("Vox").exists());
}

TEST_F(PresetDialogs, EditingRewritesOnlyTheDescriptionNeverTheName)
{
    writeUserPreset("Vox", 40.0f, vocalMeta());
    // An unknown name opens no plate.
    editor->showEditMeta("Missing");
    EXPECT_EQ(Access::plate(*editor), nullptr);

    editor->showEditMeta("Vox");
    auto* plate = Access::plate(*editor);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(boxText(*plate, "name"), "Vox");
    EXPECT_EQ(boxText(*plate, "description"), "Holds a voice in place.");
    auto* description = dynamic_cast<juce::TextEditor*>(plate->findChildWithID("description"));
    description->setText("Sits a voice in the mix.", false);
    pressSave();

    const auto saved = stored("Vox");
    EXPECT_EQ(saved.meta.description, "Sits a voice in the mix.");
    EXPECT_EQ(saved.meta.category, "Vocal");
    EXPECT_EQ((float)saved.values["mix"], 40.0f);
    // A single file shows that the edit rewrote "Vox" in place and created no second preset.
    EXPECT_EQ(marqen::listUserPresetFiles().size(), 1);
}

// The preset's file goes (here its folder becomes a file) while its plate is open: the edit cannot be
// written, the user is told what happened to the file, and the plate keeps the edit for another try.
TEST_F(PresetDialogs, AMetadataEditThatIsNotWrittenSaysSoAndKeepsThePlate)
{
    writeUserPreset("Vox", 40.0f, vocalMeta());
    editor->showEditMeta("Vox");
    juce::Component::SafePointer<orbel::PresetMetaPlate> plate = Access::plate(*editor);
    ASSERT_NE(plate, nullptr);
    boxOf(*plate, "description").setText("Sits a voice in the mix.", false);

    // The folder is swapped for a file only after the plate has opened, so the failure happens at
    // write time.
    marqen::presetsFolder().deleteRecursively();
    ASSERT_TRUE(marqen::presetsFolder().replaceWithText("a file where the folder should be"));
    pressSave();
    EXPECT_EQ(newestAlertText(),
              utf8("S\xc3\x98LK. The preset could not be saved: its file was renamed or removed."));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(Access::plate(*editor), plate.getComponent());
    EXPECT_EQ(boxText(*plate, "description"), "Sits a voice in the mix.");
    closeAllAlerts();

    marqen::presetsFolder().deleteFile();
    // The folder and file are restored, so the same plate's second SAVE can write the kept edit.
    writeUserPreset("Vox", 40.0f, vocalMeta());
    pressSave();
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_EQ(Access::plate(*editor), nullptr);
    EXPECT_EQ(stored("Vox").meta.description, "Sits a voice in the mix.");
}

// Each cause has its own words; the plate stays open with what was typed, to be tried again or cancelled.
TEST_F(PresetDialogs, ADetailsEditThatIsNotWrittenSaysWhatHappened)
{
    const auto vox = marqen::userPresetFile("Vox");
    const struct
    {
        const char* what;
        std::function<void()> happen;
        bool folderReadOnly;
        juce::String alert;
    } cases[] = {
        {"removed", [&] { vox.deleteFile(); }, false, "its file was renamed or removed."},
        {"renamed", [&] { vox.moveFileTo(vox.getSiblingFile("Vox 2.solk")); }, false,
         "its file was renamed or removed."},
        {"damaged", [&] { vox.replaceWithText("<SOLKPRESET"); }, false, "its file cannot be read."},
        {"replaced by a folder",
         [&]
         {
             vox.deleteFile();
             vox.createDirectory();
         },
         false, "its file cannot be read."},
        {"folder read-only", [] {}, true, "the presets folder is not writable."},
    };
    for (const auto& c : cases)
    {
        // Earlier cases may leave a missing, moved or replaced file, so each case rebuilds the
        // folder and "Vox" from scratch.
        marqen::presetsFolder().deleteRecursively();
        writeUserPreset("Vox", 40.0f, vocalMeta());
        editor->showEditMeta("Vox");
        juce::Component::SafePointer<orbel::PresetMetaPlate> plate = Access::plate(*editor);
        ASSERT_NE(plate, nullptr) << c.what;
        boxOf(*plate, "description").setText("Sits a voice in the mix.", false);

        c.happen();
        {
            // The optional makes the read-only state apply only in its case. Leaving the block
            // restores the user and the mode before the checks, and before the next case deletes
            // the folder.
            std::optional<PresetsFolderReadOnly> readOnly;
            if (c.folderReadOnly)
                readOnly.emplace();
            pressSave();
        }
        EXPECT_EQ(newestAlertText(), utf8("S\xc3\x98LK. The preset could not be saved: ") + c.alert)
            << c.what;
        ASSERT_NE(plate, nullptr) << c.what;
        EXPECT_EQ(Access::plate(*editor), plate.getComponent()) << c.what << ": the plate stays";
        EXPECT_EQ(boxText(*plate, "description"), "Sits a voice in the mix.") << c.what;
        closeAllAlerts();
        // Escape closes the plate, so the next case opens a fresh one for a newly written "Vox".
        plate->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        pump();
    }
}

// Opening the edit on a preset whose file went or broke after the list was shown says so; no plate opens.
TEST_F(PresetDialogs, ADetailsEditThatCannotOpenSaysWhy)
{
    const auto vox = marqen::userPresetFile("Vox");
    const struct
    {
        const char* what;
        std::function<void()> happen;
        const char* name;
        juce::String alert;
    } cases[] = {
        {"removed", [&] { vox.deleteFile(); }, "Vox", "its file was renamed or removed."},
        {"renamed", [&] { vox.moveFileTo(vox.getSiblingFile("Vox 2.solk")); }, "Vox",
         "its file was renamed or removed."},
        {"damaged", [&] { vox.replaceWithText("<SOLKPRESET"); }, "Vox", "its file cannot be read."},
        {"too large", [&] { vox.replaceWithText("<SOLKPRESET/>" + times(" ", 300 * 1024)); }, "Vox",
         "its file cannot be read."},
        {"no file name", [] {}, "../Vox", "the name cannot be a file name."},
    };
    for (const auto& c : cases)
    {
        marqen::presetsFolder().deleteRecursively();
        writeUserPreset("Vox", 40.0f, vocalMeta());
        c.happen();
        editor->showEditMeta(c.name);
        EXPECT_EQ(newestAlertText(), utf8("S\xc3\x98LK. The preset cannot be edited: ") + c.alert) << c.what;
        EXPECT_EQ(Access::plate(*editor), nullptr) << c.what;
        closeAllAlerts();
    }
}

// A name is cut to what a file name holds (255 bytes of UTF-8 with ".solk"), between whole characters and
// without a blank or a dot left at the end: the save goes through, and the preset lists back as saved.
TEST_F(PresetDialogs, NamesLongerThanAFileNameAreSavedCut)
{
    // The names must fit in 250 bytes, since 255 minus the 5 of ".solk" leaves 250. One hundred of
    // these is 300 bytes, and 83 × 3 = 249 is the most that fits.
    const auto euro = utf8("\xe2\x82\xac");     // three bytes
    const auto face = utf8("\xf0\x9f\x98\x80"); // four bytes
    const auto acute = utf8("\xc3\xa9");        // two bytes
    const struct
    {
        juce::String typed, saved;
    } cases[] = {
        {times(euro, 100), times(euro, 83)},                    // 249 bytes
        {times(face, 100), times(face, 62)},                    // 248 bytes
        {"a" + times(euro, 83), "a" + times(euro, 83)},         // 250 bytes: the file name takes all 255
        {"ab" + times(euro, 83), "ab" + times(euro, 82)},       // one byte over
        {"x" + times(face, 62) + acute, "x" + times(face, 62)}, // the limit falls inside the last character
        {"c" + times(euro, 82) + "de x", "c" + times(euro, 82) + "de"},
        {"d" + times(euro, 82) + "ef.x", "d" + times(euro, 82) + "ef"},
    };
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        editor->showSaveAs();
        auto* plate = Access::plate(*editor);
        ASSERT_NE(plate, nullptr);
        boxOf(*plate, "name").setText(c.typed, false);
        pressSave();
        // An empty text means no alert is open, so the long name was saved without complaint.
        EXPECT_EQ(newestAlertText(), "") << c.saved;
        closeAllAlerts();

        const auto file = marqen::presetsFolder().getChildFile(c.saved + ".solk");
        // Checks the file name itself, with its extension, against the 255-byte limit.
        EXPECT_LE(file.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_TRUE(file.existsAsFile()) << c.saved;
        EXPECT_EQ(marqen::readPresetFile(file).name, c.saved);
        EXPECT_EQ(processor.platform.getPresetInfo(), (marqen::PresetInfo{c.saved, 1, 0}));
        expected.add(c.saved);
    }
    // The list the editor shows and the raw folder contents must both equal the saved names, which
    // also shows no temporary or partial file is left behind.
    juce::StringArray listed, onDisk;
    for (const auto& file : marqen::listUserPresetFiles())
        listed.add(file.getFileNameWithoutExtension());
    for (const auto& file :
         marqen::presetsFolder().findChildFiles(juce::File::findFilesAndDirectories, false))
        onDisk.add(file.getFileNameWithoutExtension());
    // Sorting all three the same way makes the comparison ignore the order of saving and listing.
    expected.sort(false);
    listed.sort(false);
    onDisk.sort(false);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(onDisk, expected) << "nothing else is left behind";
}

// "Save preset file..." into the presets folder stores what saving a preset of that name would store, never
// a hidden file; hidden files there are not user presets. Elsewhere the chosen name is kept.
TEST_F(PresetDialogs, AFileSavedIntoThePresetsFolderTakesThePresetsLegalName)
{
    const auto folder = marqen::presetsFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto product = utf8("S\xc3\x98LK. ");
    const std::pair<juce::String, juce::String> cases[] = {
        {".hidden", "hidden"},
        {".dotted.solk", "dotted"},
        {"Mix v1.2", "Mix v1.2"},
        {"Upper.SOLK", "Upper"},
        {"Warm: Bus?", "Warm Bus"},
        {"Trail. .solk", "Trail"},
        {times(utf8("\xe2\x82\xac"), 100), times(utf8("\xe2\x82\xac"), 83)},
    };
    juce::StringArray expected;
    for (const auto& [chosen, saved] : cases)
    {
        Access::writeChosen(*editor, folder.getChildFile(chosen));
        EXPECT_EQ(newestAlertText(), "") << chosen;
        closeAllAlerts();
        EXPECT_TRUE(folder.getChildFile(saved + ".solk").existsAsFile()) << chosen;
        // A file written into the presets folder becomes the current user preset under its legal
        // name.
        EXPECT_EQ(processor.platform.getPresetInfo(), (marqen::PresetInfo{saved, 1, 0})) << chosen;
        expected.add(saved);
    }

    // Put there by other means, a hidden preset file is no user preset: it loads as a file.
    marqen::PresetData other;
    other.name = ".other";
    ASSERT_TRUE(marqen::writePresetFile(folder.getChildFile(".other.solk"), other));
    Access::openChosen(*editor, folder.getChildFile(".other.solk"));
    pump(100);
    // A file placed there by other means, with a hidden name, loads with source 2, the same as a
    // file opened from elsewhere.
    EXPECT_EQ(processor.platform.getPresetInfo().source, 2);

    juce::StringArray listed, onDisk;
    for (const auto& file : marqen::listUserPresetFiles())
        listed.add(file.getFileNameWithoutExtension());
    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
        onDisk.add(file.getFileName());
    expected.sort(false);
    listed.sort(false);
    EXPECT_EQ(listed, expected);
    // The raw folder holds one more entry than the list, the hidden file, which the list leaves
    // out.
    EXPECT_EQ(onDisk.size(), expected.size() + 1) << onDisk.joinIntoString(" | ");

    // The legal name is taken: the dialog did not ask about that file, so the editor does.
    setPlain(processor, "mix", 25.0f);
    // ".hidden" maps to the existing "hidden.solk". A file dialog would only have asked about the
    // name as chosen, so the editor asks itself.
    Access::writeChosen(*editor, folder.getChildFile(".hidden"));
    EXPECT_EQ(newestAlertText(), "Save preset file. A file named \"hidden.solk\" exists. Replace it?");
    answerNewestAlert("CANCEL");
    // The earlier save did not store mix 25, so a different value proves CANCEL wrote nothing.
    EXPECT_NE((float)marqen::readPresetFile(folder.getChildFile("hidden.solk")).values["mix"], 25.0f);
    Access::writeChosen(*editor, folder.getChildFile(".hidden"));
    answerNewestAlert("REPLACE");
    EXPECT_EQ((float)marqen::readPresetFile(folder.getChildFile("hidden.solk")).values["mix"], 25.0f);

    // No legal form: nothing is written.
    Access::writeChosen(*editor, folder.getChildFile("CON.solk"));
    EXPECT_EQ(newestAlertText(), product + "Please give the preset a name a file can have.");
    closeAllAlerts();
    EXPECT_FALSE(folder.getChildFile("CON.solk").exists());

    Access::writeChosen(*editor, outside.getChildFile(".hidden"));
    // Outside the presets folder the chosen name is kept with its leading dot, and only ".solk" is
    // added.
    EXPECT_TRUE(outside.getChildFile(".hidden.solk").existsAsFile()) << "outside the presets folder";
}

TEST_F(PresetDialogs, PresetFilesFromAnywhere)
{
    const auto notAPreset = outside.getChildFile("notes.solk");
    notAPreset.replaceWithText("<OTHER/>");
    Access::openChosen(*editor, notAPreset);
    EXPECT_EQ(newestAlertText(), utf8("S\xc3\x98LK. This is not a S\xc3\x98LK preset file."));
    closeAllAlerts();
    // An empty File stands for a dismissed chooser and raises no alert.
    Access::openChosen(*editor, {});
    EXPECT_TRUE(openAlerts().isEmpty());

    setPlain(processor, "mix", 30.0f);
    Access::writeChosen(*editor, outside.getChildFile("Shared.solk"));
    EXPECT_TRUE(openAlerts().isEmpty());
    // Read back from disk and compared within 1e-3 instead of exactly.
    EXPECT_NEAR((double)marqen::readPresetFile(outside.getChildFile("Shared.solk")).values["mix"], 30.0f,
                1e-3);

    // A name typed without the extension would land on another file: that one is asked about first.
    setPlain(processor, "mix", 60.0f);
    // "Shared" becomes "Shared.solk", which exists. The dialog only saw "Shared", so the editor
    // asks about the real target first.
    Access::writeChosen(*editor, outside.getChildFile("Shared"));
    EXPECT_EQ(newestAlertText(), "Save preset file. A file named \"Shared.solk\" exists. Replace it?");
    answerNewestAlert("CANCEL");
    EXPECT_NEAR((double)marqen::readPresetFile(outside.getChildFile("Shared.solk")).values["mix"], 30.0f,
                1e-3);
    Access::writeChosen(*editor, outside.getChildFile("Shared"));
    answerNewestAlert("REPLACE");
    EXPECT_NEAR((double)marqen::readPresetFile(outside.getChildFile("Shared.solk")).values["mix"], 60.0f,
                1e-3);

    Access::openChosen(*editor, outside.getChildFile("Shared.solk"));
    pump(100);
    // A preset opened from outside the presets folder reports source 2, not the user-preset source
    // 1 seen after saving.
    EXPECT_EQ(processor.platform.getPresetInfo().source, 2);

    // The parent folder does not exist, and the write reports that instead of creating it.
    Access::writeChosen(*editor, outside.getChildFile("no such folder").getChildFile("x.solk"));
    EXPECT_EQ(newestAlertText(),
              utf8("S\xc3\x98LK. The preset file could not be written: its folder does not exist."));
}

TEST_F(PresetDialogs, TheFileDialogProposesALegalNameInThePresetsFolder)
{
    marqen::presetsFolder().createDirectory();
    // The colon and the slash are dropped, which turns "Warm: Bus/2" into "Warm Bus2".
    EXPECT_EQ(SolkEditor::proposedPresetFile("Warm: Bus/2"),
              marqen::presetsFolder().getChildFile("Warm Bus2.solk"));
    marqen::presetsFolder().deleteRecursively();
    // Without a presets folder the proposal points somewhere else. Proposing a file must not
    // create the folder.
    EXPECT_NE(SolkEditor::proposedPresetFile("Warm").getParentDirectory(), marqen::presetsFolder());
    EXPECT_FALSE(marqen::presetsFolder().exists()) << "the presets folder is not created for a dialog";
}

// Names that would point out of the folder (a home folder, a parent, the root) or at a hidden file.
TEST_F(PresetDialogs, TheProposedFileStaysVisibleInsideTheFolder)
{
    const auto folder = marqen::presetsFolder();
    folder.createDirectory();
    // Names that reduce to nothing ("~", "..", "") fall back to "My preset". A trailing dot is
    // removed, and home, parent, root and hidden forms all end up as visible files inside the
    // folder.
    const std::pair<const char*, const char*> cases[] = {
        {"~x", "x.solk"},         {"~", "My preset.solk"},
        {"../x", "x.solk"},       {"../../Warm: Bus/2", "Warm Bus2.solk"},
        {"/x", "x.solk"},         {".x", "x.solk"},
        {"..", "My preset.solk"}, {"", "My preset.solk"},
        {"Bus.", "Bus.solk"},
    };
    for (const auto& [name, fileName] : cases)
        EXPECT_EQ(SolkEditor::proposedPresetFile(name).getFullPathName(),
                  folder.getChildFile(fileName).getFullPathName())
            << name;
}

TEST_F(PresetDialogs, OneFileDialogAtATime)
{
    // Lists the names of every modal component, showing which file dialogs are open at once.
    const auto modalNames = []
    {
        juce::StringArray names;
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            names.add(modal.getModalComponent(i)->getName());
        return names;
    };
    marqen::presetsFolder().createDirectory();
    editor->loadPresetFile();
    pump();
    EXPECT_EQ(modalNames(), juce::StringArray("Load preset file"));

    // An illegal current name checks that the save dialog preselects its legal form.
    processor.platform.setPresetInfo({"Warm: Bus/2", 1, 0}, false);
    editor->savePresetFile();
    pump();
    // Opening the save dialog leaves only that one modal, so the earlier load dialog has been
    // closed.
    EXPECT_EQ(modalNames(), juce::StringArray("Save preset file"));
    auto* browser = dynamic_cast<juce::FileChooserDialogBox*>(
        juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(browser, nullptr);
    // Held in a std::function because the lambda calls itself to search the dialog's component
    // tree depth-first.
    std::function<juce::FileBrowserComponent*(juce::Component&)> findBrowser =
        [&](juce::Component& c) -> juce::FileBrowserComponent*
    {
        if (auto* b = dynamic_cast<juce::FileBrowserComponent*>(&c))
            return b;
        for (auto* child : c.getChildren())
            if (auto* b = findBrowser(*child))
                return b;
        return nullptr;
    };
    auto* files = findBrowser(*browser);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->getSelectedFile(0), marqen::presetsFolder().getChildFile("Warm Bus2.solk"));

    // Destroying the editor must also close its file dialog, leaving no modal behind.
    editor.reset();
    pump();
    EXPECT_TRUE(modalNames().isEmpty()) << "the dialog goes with the editor";
}

TEST_F(PresetDialogs, TagSuggestionsComeFromEveryFactoryTagInOrder)
{
    editor->showSaveAs();
    auto* plate = Access::plate(*editor);
    ASSERT_NE(plate, nullptr);
    auto* tagBox = dynamic_cast<juce::TextEditor*>(plate->findChildWithID("tag"));
    ASSERT_NE(tagBox, nullptr);

    const auto factoryTags = marqen::factoryTags();
    int suggested = 0;
    // For each letter, the expected suggestion is the first factory tag in factory order that
    // starts with the letter without being equal to it. An empty string means no suggestion.
    for (juce::juce_wchar letter = 'a'; letter <= 'z'; ++letter)
    {
        const auto typed = juce::String::charToString(letter);
        juce::String expected;
        for (const auto& tag : factoryTags)
            if (tag.startsWith(typed) && tag != typed)
            {
                expected = tag;
                break;
            }
        tagBox->setText(typed, false);
        EXPECT_EQ(plate->tagSuggestion(), expected) << typed;
        suggested += expected.isNotEmpty() ? 1 : 0;
    }
    // Requires more than five letters to get a suggestion, so the loop cannot pass with every
    // expectation empty.
    EXPECT_GT(suggested, 5);
}
