// The preset metadata plate driven as a user would: typing into its boxes, pressing keys, clicking its
// buttons, chips and tag row; renders go to tests/renders for a look by eye.
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"
#include "uikit/PresetMetaPlate.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace
{
using orbel::PresetMetaPlate;

// The editor's zoom. The plate sits in the parent under this scale, so its own size is the
// parent's divided by it: 1000 x 339 becomes 900 x 305.
constexpr float editorScale = 10.0f / 9.0f;

// Headless runs have no primary display; tests that need real keyboard focus or an on-screen popup
// check this first.
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Runs the posted work: text box notifications, focus losses and the plate's deferred deletion. Messages
// run in order, so a marker posted last has run once all before it have; a few rounds take in the work
// those messages post in turn.
void dispatchPending()
{
    // Three rounds are run. Each round's marker runs after every message queued before it, and the
    // next round catches the messages those posted.
    for (int round = 0; round < 3; ++round)
    {
        bool reached = false;
        juce::MessageManager::callAsync([&reached] { reached = true; });
        // A zero timeout runs what is queued and returns, so the loop spins until the marker sets
        // the flag.
        while (!reached)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
    }
}

// The editor stand-in the plate covers: stripes, so the blurred backdrop shows.
struct Striped : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff2a2f38));
        for (int x = 0; x < getWidth(); x += 80)
        {
            // The hue follows x, so each 40-pixel stripe, drawn every 80 pixels, has its own
            // colour under the blur.
            g.setColour(juce::Colour::fromHSV((float)x / (float)getWidth(), 0.6f, 0.9f, 1.0f));
            g.fillRect(x, 0, 40, getHeight());
        }
    }
};

// Builds a single press at a point in the component's own units. That component is both source and
// target, the press position equals the position, and the event has one click and no drag.
juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0, 0, 0, 0, 0,
                            &component, &component, {}, position, {}, 1, false);
}

// An editor window with one plate on it. With a display the window is on screen, so focus is real.
struct PlateFixture
{
    Striped parent;
    // The SafePointer turns null when the plate deletes itself, which is how the tests see that it
    // closed.
    juce::Component::SafePointer<PresetMetaPlate> plate;
    // Holds the values from the latest save request, whether taken or refused; it stays empty
    // until the first one.
    std::optional<PresetMetaPlate::Values> saved;
    int saves = 0;
    bool takeSaves = true; // what the owner answers on SAVE

    PlateFixture(bool requireName, PresetMetaPlate::Values values = {}, PresetMetaPlate::Options options = {})
    {
        parent.setSize(1000, 339);
        if (haveDisplay())
        {
            parent.addToDesktop(juce::ComponentPeer::windowIsTemporary);
            parent.setVisible(true);
        }
        // The save callback records the values and counts the call, then answers takeSaves; a
        // false answer keeps the plate open with its contents.
        plate = PresetMetaPlate::show(
            parent, "Save preset", requireName, values, std::move(options),
            [this](const PresetMetaPlate::Values& v)
            {
                saved = v;
                ++saves;
                return takeSaves;
            },
            editorScale);
        // Lets the boxes' first notifications and the focus settle before a test acts.
        dispatchPending();
    }

    ~PlateFixture()
    {
        // Only a window shown on a display was put on the desktop.
        if (parent.isOnDesktop())
            parent.removeFromDesktop();
    }

    juce::TextEditor& box(const char* id) const
    {
        // ADD_FAILURE records the reason, and the throw ends the test, because there is no plate
        // to return a reference into.
        if (plate == nullptr)
        {
            ADD_FAILURE() << "the plate is gone";
            throw std::runtime_error("the plate is gone");
        }
        return *dynamic_cast<juce::TextEditor*>(plate->findChildWithID(id));
    }

    void click(juce::Point<float> at)
    {
        // Only mouseDown is sent, since the plate acts on the press. The dispatch afterwards runs
        // any closing or focus work the press posted.
        plate->mouseDown(mouseAt(*plate, at));
        dispatchPending();
    }

    // Runs no dispatch; it is used just before a snapshot to set the hover look.
    void move(juce::Point<float> at) { plate->mouseMove(mouseAt(*plate, at)); }

    // The card's top left corner, from the name box placed 35, 82 inside it.
    juce::Point<float> card() const
    {
        return box("name").getPosition().toFloat() - juce::Point<float>(35, 82);
    }

    // Points on SAVE and CANCEL, given as offsets from the card's corner in plate units.
    juce::Point<float> saveButton() const { return card() + juce::Point<float>(430, 261); }
    juce::Point<float> cancelButton() const { return card() + juce::Point<float>(360, 261); }
    // Right of any chip and of the add element, still inside the tag row.
    juce::Point<float> tagRow() const { return card() + juce::Point<float>(443, 154); }

    // One character at a time, each change noticed before the next, as a user types.
    void type(const char* id, const juce::String& text)
    {
        for (const auto character : text)
        {
            // Each character is its own insertion at the caret, so a comma turns the text before
            // it into a chip partway through a string such as "warm, bright".
            box(id).insertTextAtCaret(juce::String::charToString(character));
            dispatchPending();
        }
    }

    void press(const char* id, int keyCode)
    {
        // The key goes to the box itself, not to the plate.
        box(id).keyPressed(juce::KeyPress(keyCode));
        dispatchPending();
    }

    // A click on the empty part of the tag row opens the hidden tag box.
    void openTagBox() { click(tagRow()); }

    // The values SAVE hands over; with an empty tag box their tags are the chips.
    PresetMetaPlate::Values saveNow()
    {
        click(saveButton());
        // Default values come back only when the callback never ran.
        return saved.value_or(PresetMetaPlate::Values{});
    }
};

} // namespace

TEST(PresetMetaPlate, CoversTheParentInUnscaledUnitsWithTheCardCentred)
{
    PlateFixture f(true);
    // 1000 x 339 at 10/9: 900 x 305; the card's top is 152.5 - 148 rounded away from zero.
    EXPECT_EQ(f.plate->getBounds(), juce::Rectangle<int>(0, 0, 900, 305));
    EXPECT_EQ(f.plate->getTransform(), juce::AffineTransform::scale(editorScale));
    EXPECT_EQ(f.plate->getParentComponent(), &f.parent);
    EXPECT_EQ(f.card(), juce::Point<float>(210, 5));
    EXPECT_EQ(f.box("description").getBounds(), juce::Rectangle<int>(245, 203, 410, 28));
    // The tag box stays hidden until the tag row is clicked.
    EXPECT_FALSE(f.box("tag").isVisible());
}

TEST(PresetMetaPlate, SaveHandsOverTrimmedValuesWithParsedTagsAndAKnownCategory)
{
    struct Case
    {
        const char* what;
        juce::StringArray categories;
        juce::String category;
        juce::String expectedCategory;
    };
    // The category must match a listed one exactly, case included. Otherwise the first listed
    // category is used, and with no list the category is User.
    for (const auto& c :
         {Case{"listed", {"Drums", "Vocal"}, "Vocal", "Vocal"},
          Case{"match is case-sensitive", {"Drums", "Vocal"}, "vocal", "Drums"},
          Case{"unknown", {"Drums", "Vocal"}, "Keys", "Drums"}, Case{"no categories", {}, "Vocal", "User"}})
    {
        PresetMetaPlate::Options options;
        options.categories = c.categories;
        // Values are name, category, tags and description. Name and description are trimmed; tags
        // are lowered, lose their #, and the repeated warm is dropped, giving warm, bright.
        PlateFixture f(true, {"  Vocal Glue ", c.category, {"Warm", "#bright", "warm"}, " smooth "}, options);
        const auto v = f.saveNow();
        EXPECT_EQ(f.saves, 1) << c.what;
        EXPECT_EQ(v.name, "Vocal Glue") << c.what;
        EXPECT_EQ(v.category, c.expectedCategory) << c.what;
        EXPECT_EQ(v.tags, juce::StringArray({"warm", "bright"})) << c.what;
        EXPECT_EQ(v.description, "smooth") << c.what;
        // The accepted save closed the plate, and the click's dispatch ran its deferred deletion.
        EXPECT_EQ(f.plate, nullptr) << c.what << ": the plate deletes itself after closing";
    }
}

// The owner could not save (a name no file can have, a folder it cannot write): the plate stays with
// everything typed, and a second SAVE hands it over again.
TEST(PresetMetaPlate, ValuesTheOwnerRefusesStayOnThePlate)
{
    PresetMetaPlate::Options options;
    options.categories = {"Drums", "Vocal"};
    PlateFixture f(true, {"Glue", "Vocal", {}, ""}, options);
    f.takeSaves = false;
    // Passing false sends no notification, so the name is set without looking like typing.
    f.box("name").setText("CON", false);
    f.openTagBox();
    // The trailing comma turns warm into a chip.
    f.type("tag", "warm,");
    f.type("description", "Holds a voice");

    const auto refused = f.saveNow();
    EXPECT_EQ(f.saves, 1);
    ASSERT_NE(f.plate, nullptr);
    EXPECT_TRUE(f.plate->isVisible());
    EXPECT_EQ(f.box("name").getText(), "CON");
    EXPECT_EQ(f.box("description").getText(), "Holds a voice");

    f.takeSaves = true;
    f.box("name").setText("Vocal Glue", false);
    const auto taken = f.saveNow();
    EXPECT_EQ(f.saves, 2);
    EXPECT_EQ(taken.name, "Vocal Glue");
    // The refused and the taken save carry the same category, chip and description, so the plate
    // kept them between the two.
    for (const auto& v : {refused, taken})
    {
        EXPECT_EQ(v.category, "Vocal");
        EXPECT_EQ(v.tags, juce::StringArray({"warm"}));
        EXPECT_EQ(v.description, "Holds a voice");
    }
    EXPECT_EQ(f.plate, nullptr) << "a taken save closes the plate";
}

TEST(PresetMetaPlate, ANameMustBeGivenOnlyWhenSaving)
{
    {
        PlateFixture f(true, {"   ", "", {}, ""});
        // A name of only spaces counts as none, so neither the SAVE click nor Return reaches the
        // owner.
        f.click(f.saveButton());
        f.plate->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        dispatchPending();
        EXPECT_EQ(f.saves, 0);
        ASSERT_NE(f.plate, nullptr);
        EXPECT_TRUE(f.plate->isVisible());
        EXPECT_FALSE(f.box("name").isReadOnly());
        if (haveDisplay())
        {
            EXPECT_TRUE(f.box("name").hasKeyboardFocus(true)) << "SAVE sends the focus to the name";
        }

        // Once a name is typed, Return saves.
        f.type("name", "Glue");
        f.plate->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        dispatchPending();
        EXPECT_EQ(f.saves, 1);
        EXPECT_EQ(f.saved->name, "Glue");
    }
    {
        PlateFixture f(false, {"Locked", "", {}, ""});
        auto& name = f.box("name");
        // With requireName false, the name box is read-only and shows no caret.
        EXPECT_TRUE(name.isReadOnly());
        EXPECT_FALSE(name.isCaretVisible());
        name.keyPressed(juce::KeyPress('m', {}, 'm'));
        EXPECT_EQ(name.getText(), "Locked") << "the name of a preset being edited cannot change";
        if (haveDisplay())
        {
            EXPECT_TRUE(f.box("description").hasKeyboardFocus(true)) << "editing starts in the description";
        }

        // Default values give an empty name, which SAVE hands over without complaint.
        PlateFixture blank(false);
        EXPECT_EQ(blank.saveNow().name, "");
        EXPECT_EQ(blank.saves, 1) << "an empty name is saved when editing";
    }
}

// SAVE with a blank name says why nothing was saved, in amber beside the name's heading, until the name
// changes.
TEST(PresetMetaPlate, ABlankNameSaysWhyUntilTheNameChanges)
{
    PlateFixture f(true, {"   ", "", {}, ""});
    // Finds amber pixels in a 162 x 12 strip beside the name's heading. The strip is in plate
    // units, so it is mapped into the parent, which the snapshot at scale 1 matches. boundsWhere
    // gives the bounds of the passing pixels, and tests read an empty result as no amber.
    const auto amberInk = [&f]
    {
        const auto note = f.card() + juce::Point<float>(124, 64);
        const auto area =
            f.parent.getLocalArea(f.plate.getComponent(), juce::Rectangle<float>(note.x, note.y, 162, 12));
        const auto image = f.parent.createComponentSnapshot(f.parent.getLocalBounds(), true, 1.0f);
        return pixels::boundsWhere(image, area.getSmallestIntegerContainer(),
                                   [&image](int x, int y)
                                   {
                                       const auto c = image.getPixelAt(x, y);
                                       // Amber here means strong red, some green and little blue.
                                       return c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 90;
                                   });
    };
    EXPECT_EQ(f.plate->nameNote(), "");
    EXPECT_TRUE(amberInk().isEmpty()) << "nothing to say yet";

    f.click(f.saveButton());
    EXPECT_EQ(f.saves, 0);
    EXPECT_EQ(f.plate->nameNote(), "Please give the preset a name.");
    EXPECT_GT(amberInk().getWidth(), 80) << "the note is drawn";

    // Any change to the name clears the note; one character is enough.
    f.type("name", "G");
    EXPECT_EQ(f.plate->nameNote(), "") << "the name changed";
    EXPECT_TRUE(amberInk().isEmpty());
}

TEST(PresetMetaPlate, TypedTagsBecomeChipsAtACommaOrReturn)
{
    // A step types some text, optionally presses Return, then expects the chips made so far.
    struct Step
    {
        juce::String typed;
        bool thenReturn;
        juce::StringArray chips;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    // A comma or Return ends a tag. Tags are lowered and lose their #, a repeat in any case is
    // dropped, blank pieces vanish, and a tag longer than 32 characters is cut to 32.
    const Case cases[] = {
        {"comma", {{"Warm,", false, {"warm"}}}},
        {"hash and case", {{"#Lead,", false, {"lead"}}}},
        {"repeat", {{"warm,", false, {"warm"}}, {"WARM,", false, {"warm"}}}},
        {"comma then return", {{"warm, bright", true, {"warm", "bright"}}}},
        {"blank pieces", {{" , ,,#,dark ,", false, {"dark"}}}},
        {"longer than a tag may be",
         {{juce::String::repeatedString("x", 40), true, {juce::String::repeatedString("x", 32)}}}},
    };
    for (const auto& c : cases)
    {
        PlateFixture f(true, {"Name", "", {}, ""});
        f.openTagBox();
        ASSERT_TRUE(f.box("tag").isVisible()) << c.what;
        for (const auto& step : c.steps)
        {
            f.type("tag", step.typed);
            if (step.thenReturn)
                f.press("tag", juce::KeyPress::returnKey);
            EXPECT_EQ(f.box("tag").getText(), "") << c.what << ": the tag box empties";
            // layoutTagRow gives chip rectangles, so only their count is checked here; the names
            // are checked on save.
            EXPECT_EQ(f.plate->layoutTagRow().chips.size(), step.chips.size()) << c.what;
        }
        EXPECT_EQ(f.saves, 0) << c.what << ": Return with text only adds tags";
        // The tag box is empty, so the saved tags are exactly the chips.
        EXPECT_EQ(f.saveNow().tags, c.steps.back().chips) << c.what;
    }
}

TEST(PresetMetaPlate, TheOwnersTagRulesReplaceTheDefaultParser)
{
    PresetMetaPlate::Options options;
    // This parser splits on commas and semicolons, honours double quotes, trims and drops empty
    // pieces, and lowers nothing.
    options.parseTags = [](const juce::String& text)
    {
        juce::StringArray pieces;
        pieces.addTokens(text, ",;", "\"");
        pieces.trim();
        pieces.removeEmptyStrings();
        return pieces;
    };
    PlateFixture f(true, {"Name", "", {"Keep Case"}, ""}, options);
    f.openTagBox();
    // Without a comma or Return, a;b stays in the box until SAVE parses it.
    f.type("tag", "a;b");
    const auto v = f.saveNow();
    EXPECT_EQ(v.tags, juce::StringArray({"Keep Case", "a", "b"}))
        << "text left in the tag box is saved even without a chip";
}

TEST(PresetMetaPlate, ReturnAndEscapeInTheTagBox)
{
    PlateFixture f(true, {"Name", "", {}, ""});
    f.openTagBox();
    f.type("tag", "half");
    // The first Escape only clears the text.
    f.press("tag", juce::KeyPress::escapeKey);
    EXPECT_EQ(f.box("tag").getText(), "") << "the first Escape clears the typed text";
    ASSERT_NE(f.plate, nullptr);
    EXPECT_TRUE(f.plate->isVisible());

    // Spaces alone count as an empty box, so Return saves instead of adding a tag.
    f.type("tag", "   ");
    f.press("tag", juce::KeyPress::returnKey);
    EXPECT_EQ(f.saves, 1) << "Return in a blank tag box saves";
    EXPECT_EQ(f.saved->tags, juce::StringArray());

    PlateFixture g(true, {"Name", "", {}, ""});
    g.openTagBox();
    // With nothing typed, Escape closes the plate, and the press's dispatch runs the deletion.
    g.press("tag", juce::KeyPress::escapeKey);
    EXPECT_EQ(g.plate, nullptr) << "Escape in an empty tag box closes";
    EXPECT_EQ(g.saves, 0);
}

TEST(PresetMetaPlate, KeysOnThePlateAreAllConsumed)
{
    PlateFixture f(true, {"Name", "", {}, ""});
    auto& plate = *f.plate;
    // The keys are plain keys, Tab, a Ctrl shortcut, and Return and Escape with modifiers; each
    // reports handled, so none is passed on to the parent.
    for (const auto& key : {juce::KeyPress('a'), juce::KeyPress(juce::KeyPress::tabKey),
                            juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0),
                            juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0),
                            juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)})
        EXPECT_TRUE(plate.keyPressed(key)) << key.getTextDescription();
    dispatchPending();
    ASSERT_NE(f.plate, nullptr) << "Return and Escape with a modifier do nothing";
    EXPECT_EQ(f.saves, 0);

    // Plain Escape hides the plate within the call itself, and its deletion waits for the message
    // loop.
    EXPECT_TRUE(plate.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(plate.isVisible()) << "hidden at once";
    dispatchPending();
    EXPECT_EQ(f.plate, nullptr);
    EXPECT_EQ(f.saves, 0) << "Escape closes without saving";
}

TEST(PresetMetaPlate, CompletionsComeFromTheKnownTagsInListOrder)
{
    PresetMetaPlate::Options options;
    options.knownTags = {"bass", "bright", "brass"};
    PlateFixture f(true, {"Name", "", {}, ""}, options);

    // Tab is consumed even while the tag box is closed, but it opens nothing.
    f.plate->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_FALSE(f.box("tag").isVisible()) << "Tab does nothing while the tag box is closed";

    f.openTagBox();
    // Matching ignores case, and the first known tag in list order that matches wins: bright comes
    // before brass.
    f.type("tag", "BR");
    EXPECT_EQ(f.plate->tagSuggestion(), "bright");
    // Tab takes the suggestion as a chip and empties the box.
    f.plate->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(f.box("tag").getText(), "");

    f.type("tag", "br");
    EXPECT_EQ(f.plate->tagSuggestion(), "brass") << "bright is a chip already";
    // A click right of the tag box, on the suggestion, takes it too.
    const auto box = f.plate->layoutTagRow().add;
    f.click({box.getRight() + 20.0f, box.getCentreY()});

    f.type("tag", "bass");
    EXPECT_EQ(f.plate->tagSuggestion(), "") << "a typed tag is not suggested to itself";
    // With no suggestion, Tab changes nothing and the typed text stays.
    f.plate->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(f.box("tag").getText(), "bass");

    // The box is emptied so that SAVE stores only the two chips taken from suggestions.
    f.box("tag").clear();
    EXPECT_EQ(f.saveNow().tags, juce::StringArray({"bright", "brass"}));
}

TEST(PresetMetaPlate, TheCategoryChooserSetsTheCategory)
{
    if (!haveDisplay())
        GTEST_SKIP() << "the chooser is a popup menu on screen";
    PresetMetaPlate::Options options;
    options.categories = {"Drums", "Vocal", "Bass"};
    PlateFixture f(true, {"Name", "Drums", {}, ""}, options);
    // This point on the card opens the category chooser.
    f.click(f.card() + juce::Point<float>(370, 96));

    // The menu is added last, so it is the plate's final child; a text box there would mean no
    // menu opened.
    auto* menu = f.plate->getChildComponent(f.plate->getNumChildComponents() - 1);
    ASSERT_EQ(dynamic_cast<juce::TextEditor*>(menu), nullptr) << "the menu opens on the plate";
    // The render is written for a look by eye.
    writeRender(f.parent.createComponentSnapshot(f.parent.getLocalBounds(), true, 2.0f),
                "preset_plate_categories");
    // Two Down presses and then Return choose the second entry, Vocal, from Drums, Vocal, Bass.
    for (const auto key : {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey})
    {
        menu->keyPressed(juce::KeyPress(key));
        dispatchPending();
    }
    EXPECT_EQ(f.saveNow().category, "Vocal");
}

TEST(PresetMetaPlate, ChipsThatDoNotFitAreCountedAndAClickRemovesAWholeChip)
{
    juce::StringArray many;
    // Twelve tags of nine or ten characters each, more than the row can hold.
    for (int i = 0; i < 12; ++i)
        many.add("texture" + juce::String(i));
    PlateFixture f(true, {"Name", "", many, ""});

    const auto row = f.plate->layoutTagRow();
    ASSERT_GT(row.chips.size(), 1);
    ASSERT_LT(row.chips.size(), many.size());
    EXPECT_FALSE(row.overflow.isEmpty());
    EXPECT_LE(row.add.getRight(), f.card().x + 441.0f) << "the add element stays inside the row";
    // The add element starts 40 units after the overflow mark's left edge.
    EXPECT_EQ(row.add.getX(), row.overflow.getX() + 40.0f);

    // The overflow mark is no chip: a click there removes nothing and opens the tag box.
    f.click(row.overflow.getCentre());
    EXPECT_TRUE(f.box("tag").isVisible());

    // A click on a chip's label, far from its remove mark, removes that tag.
    const auto second = f.plate->layoutTagRow().chips[1];
    f.click({second.getX() + 3.0f, second.getCentreY()});
    // The second tag, texture1, is the one removed; the rest keep their order.
    many.remove(1);
    EXPECT_EQ(f.saveNow().tags, many);
}

TEST(PresetMetaPlate, ClosingPaths)
{
    {
        PlateFixture f(true, {"Name", "", {}, ""});
        f.click(f.card() + juce::Point<float>(-100, 10)); // the darkened backdrop
        f.click(f.card() + juce::Point<float>(200, 30));  // the card, away from any control
        ASSERT_NE(f.plate, nullptr) << "clicks outside the controls do nothing";
        EXPECT_TRUE(f.plate->isVisible());

        // This is called directly, without a dispatch, so the plate is hidden but not yet deleted
        // when the next presses arrive.
        f.plate->mouseDown(mouseAt(*f.plate, f.cancelButton()));
        EXPECT_FALSE(f.plate->isVisible());
        // SAVE and Return on a hidden plate, before its deletion, do nothing.
        f.plate->mouseDown(mouseAt(*f.plate, f.saveButton()));
        f.plate->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_EQ(f.saves, 0) << "a closing plate saves nothing";
        dispatchPending();
        EXPECT_EQ(f.plate, nullptr);
    }
    {
        auto parent = std::make_unique<Striped>();
        parent->setSize(400, 300);
        juce::Component::SafePointer<PresetMetaPlate> plate =
            PresetMetaPlate::show(*parent, "Edit", false, {}, {}, nullptr, 1.0f);
        ASSERT_NE(plate, nullptr);
        parent.reset();
        EXPECT_EQ(plate, nullptr) << "deleting the parent deletes the plate at once";
        // Runs whatever the closing posted, now that the parent is gone.
        dispatchPending();
    }
}

TEST(PresetMetaPlateRender, EmptyAndFilled)
{
    // Where a box's text lies in a snapshot of the parent at the scale, its frame and the caret's place at
    // the left kept out.
    const auto textOf = [](PlateFixture& f, const char* id, const juce::Image& image, float scale)
    {
        auto& box = f.box(id);
        const auto area =
            f.parent.getLocalArea(&box, box.getLocalBounds().toFloat()).reduced(4).withTrimmedLeft(16);
        // The area is scaled to the snapshot's pixel size before it is searched.
        return pixels::edgeBounds(image, pixels::scaled(area, scale), 0.1f);
    };

    juce::Rectangle<int> emptyDescription;
    // The empty plate is rendered at both scales; at scale 2 the add element is also hovered.
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        PlateFixture empty(true);
        if (scale > 1.0f)
            empty.move(empty.plate->layoutTagRow().add.getCentre());
        const auto image = empty.parent.createComponentSnapshot(empty.parent.getLocalBounds(), true, scale);
        writeRender(image, "preset_plate_empty_x" + juce::String((int)scale));
        EXPECT_TRUE(textOf(empty, "name", image, scale).isEmpty()) << "no name yet";
        // Divided back to plate units and kept from the last pass, the placeholder's width is the
        // bar the filled description must clear.
        emptyDescription = textOf(empty, "description", image, scale) / scale;
        EXPECT_FALSE(emptyDescription.isEmpty()) << "the description's placeholder";
    }

    PresetMetaPlate::Options options;
    options.categories = {"Drums", "Vocal", "Bass"};
    options.knownTags = {"punchy", "parallel", "glue"};
    // Editing a preset: the name is read-only, there are six chips and a long description, and pa
    // is typed while punchy and parallel are known, so a suggestion shows.
    PlateFixture filled(false,
                        {"Vocal Glue",
                         "Vocal",
                         {"warm", "bright", "vintage", "smooth", "lead", "air"},
                         "Gentle levelling for a lead vocal, slow release"},
                        options);
    filled.openTagBox();
    filled.type("tag", "pa");
    // Hovering the second chip puts its hover look into the render.
    filled.move(filled.plate->layoutTagRow().chips[1].getCentre());
    const auto image = filled.parent.createComponentSnapshot(filled.parent.getLocalBounds(), true, 2.0f);
    writeRender(image, "preset_plate_filled_x2");

    const auto name = textOf(filled, "name", image, 2.0f) / 2;
    EXPECT_GT(name.getWidth(), 40) << "the name's text";
    const auto description = textOf(filled, "description", image, 2.0f) / 2;
    // The filled description must be more than 60 units wider than the placeholder.
    EXPECT_GT(description.getWidth(), emptyDescription.getWidth() + 60)
        << "the whole description, not the placeholder";
    EXPECT_FALSE(textOf(filled, "tag", image, 2.0f).isEmpty()) << "the tag being typed";
    for (const auto& chip : filled.plate->layoutTagRow().chips)
        EXPECT_FALSE(pixels::edgeBounds(
                         image,
                         pixels::scaled(
                             filled.parent.getLocalArea(filled.plate.getComponent(), chip.reduced(2)), 2.0f),
                         0.1f)
                         .isEmpty())
            << "each chip shows its tag";

    // The tag row wears the amber focus ring while the tag box has the focus.
    if (haveDisplay())
    {
        // The tag row's corner on the card is taken through the editor scale and the snapshot
        // scale of 2 into image pixels; the sample 200 pixels to its right lies on the ring's top
        // edge.
        const auto row = (filled.card() + juce::Point<float>(34, 139)) * editorScale * 2.0f;
        const auto ring = image.getPixelAt(juce::roundToInt(row.x + 200), juce::roundToInt(row.y));
        // Amber has far more red than blue.
        EXPECT_GT(ring.getRed(), ring.getBlue() + 40) << ring.toDisplayString(true);
    }
}
