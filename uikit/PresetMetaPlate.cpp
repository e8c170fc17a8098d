/*
 * Builds and runs the modal card that edits a preset's name, category, tags and description.
 * show() blurs a snapshot of the parent, sizes the plate to cover it at the UI scale and listens
 * to the parent, so the plate deletes itself if the parent goes first. Every area is derived on
 * demand from the card's centred origin, so layout, hit-testing and hover agree after each resize.
 * SAVE, Return and clicks lead to commit(), which checks the name and hands the values to onSave.
 * CANCEL, Escape and a taken save lead to close(), which hides the plate and deletes it on a later
 * message-loop turn.
 */
#include "uikit/PresetMetaPlate.h"

#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

#include <cmath>

namespace orbel
{
namespace
{
constexpr int cardWidth = 480;
constexpr int cardHeight = 296;
constexpr int addTagBoxWidth = 120;
constexpr int tagLengthLimit = 32;

juce::Font chipFont()
{
    return themeFont(1, 11.0f, 0.12f);
}

// Text widths are rounded up to whole units, so chips and buttons are never narrower than their
// text.
float ceilWidth(const juce::Font& font, const juce::String& text)
{
    return std::ceil(compat::stringWidth(font, text));
}

float buttonWidth(const juce::String& text)
{
    // Each button is its label's width plus 28 units of padding.
    return ceilWidth(themeFont(2, 10.0f, 0.2f), text) + 28.0f;
}

// Halves away from zero, as the card's centring wants; roundToInt would round halves to even.
int roundHalfAway(float value)
{
    return (int)std::round(value);
}

// The parent at half size, blurred once with a Gaussian kernel; null for an empty parent.
juce::Image blurredPictureOf(juce::Component& parent)
{
    // The snapshot is taken at half scale, so the blur works on a quarter of the pixels.
    const auto snapshot = parent.createComponentSnapshot(parent.getLocalBounds(), true, 0.5f);
    if (snapshot.isNull())
        return {};
    // The snapshot is brought to a software ARGB image, so source and destination share one format
    // for the kernel.
    const auto source = juce::SoftwareImageType().convert(snapshot).convertedToFormat(juce::Image::ARGB);
    juce::Image blurred(juce::Image::ARGB, source.getWidth(), source.getHeight(), true,
                        juce::SoftwareImageType());
    juce::ImageConvolutionKernel kernel(13);
    kernel.createGaussianBlur(6.0f);
    kernel.applyToImage(blurred, source, blurred.getBounds());
    return blurred;
}
} // namespace

const juce::String PresetMetaPlate::nameMissingNote{"Please give the preset a name."};

juce::StringArray splitTagText(const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens(text, ",", "");
    juce::StringArray result;
    for (const auto& piece : pieces)
    {
        // Example: " #Warm, pad ,warm" gives "warm" and "pad". The second trim makes "# pad" give
        // "pad" as well.
        const auto tag = piece.trim().trimCharactersAtStart("#").trim().toLowerCase();
        if (tag.isNotEmpty())
            result.addIfNotAlreadyThere(tag);
    }
    return result;
}

void PresetMetaPlate::Box::focusGained(FocusChangeType cause)
{
    KeepsFocus<juce::TextEditor>::focusGained(cause);
    repaintPlate();
}

void PresetMetaPlate::Box::focusLost(FocusChangeType cause)
{
    KeepsFocus<juce::TextEditor>::focusLost(cause);
    repaintPlate();
}

void PresetMetaPlate::Box::repaintPlate()
{
    if (auto* plate = getParentComponent())
        plate->repaint();
}

PresetMetaPlate* PresetMetaPlate::show(juce::Component& parent, const juce::String& title, bool requireName,
                                       const Values& values, Options options,
                                       std::function<bool(const Values&)> onSave, float uiScale)
{
    // A scale of zero or less would give an endless or mirrored plate.
    jassert(uiScale > 0.0f);
    // In release builds, where jassert does nothing, a bad scale falls back to 1.
    if (!(uiScale > 0.0f))
        uiScale = 1.0f;

    auto* plate = new PresetMetaPlate(blurredPictureOf(parent), title, requireName, values,
                                      std::move(options), std::move(onSave));
    // The bounds are in plate units. A 960×600 parent at scale 1.5 gives a 640×400 plate, which
    // the transform stretches back over all 960×600.
    plate->setBounds(0, 0, juce::roundToInt((float)parent.getWidth() / uiScale),
                     juce::roundToInt((float)parent.getHeight() / uiScale));
    plate->setTransform(juce::AffineTransform::scale(uiScale));
    parent.addAndMakeVisible(plate);
    // The parent is remembered so the destructor can stop listening to it, unless
    // componentBeingDeleted already did.
    plate->watchedParent = &parent;
    parent.addComponentListener(plate);
    plate->toFront(true);

    if (requireName)
        plate->nameBox.selectAll();
    keptfocus::request(requireName ? plate->nameBox : plate->descriptionBox);
    return plate;
}

PresetMetaPlate::PresetMetaPlate(juce::Image blurredParent, const juce::String& heading, bool nameRequired,
                                 const Values& values, Options choices,
                                 std::function<bool(const Values&)> saveCallback)
    : backdrop(std::move(blurredParent)), title(heading), requireName(nameRequired),
      options(std::move(choices)), onSave(std::move(saveCallback))
{
    setWantsKeyboardFocus(true);
    // A plate offered no categories still gets one, so categoryIndex 0 names an entry.
    if (options.categories.isEmpty())
        options.categories.add("User");

    styleBox(nameBox, themeFont(2, 15.0f, 0.02f),
             requireName ? palette::warmText : palette::warmText.withAlpha((juce::uint8)0x8c));
    nameBox.setText(values.name, false);
    nameBox.setReadOnly(!requireName);
    nameBox.setCaretVisible(requireName);

    const auto placeholder = palette::warmSilver.withAlpha((juce::uint8)0x99);
    styleBox(descriptionBox, themeFont(4, 13.0f, 0.0f), palette::warmMist);
    descriptionBox.setText(values.description, false);
    descriptionBox.setTextToShowWhenEmpty("One line, optional", placeholder);

    styleBox(tagBox, chipFont(), palette::warmMist);
    tagBox.setIndents(6, 0);
    tagBox.setTextToShowWhenEmpty("tag", placeholder);
    tagBox.setInputRestrictions(tagLengthLimit);

    nameBox.setComponentID("name");
    descriptionBox.setComponentID("description");
    tagBox.setComponentID("tag");
    for (auto* box : {&nameBox, &descriptionBox, &tagBox})
    {
        box->addListener(this);
        // addChildComponent adds the boxes hidden. The tag box stays hidden until startTagEntry
        // shows it.
        addChildComponent(box);
    }
    nameBox.setVisible(true);
    descriptionBox.setVisible(true);

    // Incoming tags pass through the same parser as typed ones. With the default parser, "Pad" and
    // "pad" become one "pad".
    tags = parseTagText(values.tags.joinIntoString(","));
    // A category missing from the list makes indexOf return -1, which falls back to the first
    // entry.
    categoryIndex = juce::jmax(0, options.categories.indexOf(values.category));
}

PresetMetaPlate::~PresetMetaPlate()
{
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener(this);
    for (auto* box : {&nameBox, &descriptionBox, &tagBox})
        box->removeListener(this);
}

void PresetMetaPlate::styleBox(Box& box, const juce::Font& font, juce::Colour colour)
{
    box.setFont(font);
    box.setJustification(juce::Justification::centredLeft);
    box.setIndents(10, 0);
    box.setBorder(juce::BorderSize<int>(0));
    for (const auto id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                          juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        box.setColour(id, juce::Colours::transparentBlack);
    box.setColour(juce::TextEditor::textColourId, colour);
    box.setColour(juce::TextEditor::highlightedTextColourId, colour);
    box.setColour(juce::TextEditor::highlightColourId, palette::amber.withAlpha((juce::uint8)0x4c));
    box.setColour(juce::CaretComponent::caretColourId, palette::sand);
}

juce::Point<int> PresetMetaPlate::cardOrigin() const
{
    // Example: a 641-unit-wide plate gives 320.5 - 240 = 80.5, which rounds to 81.
    return {roundHalfAway((float)getWidth() / 2.0f - cardWidth / 2.0f),
            roundHalfAway((float)getHeight() / 2.0f - cardHeight / 2.0f)};
}

juce::Rectangle<float> PresetMetaPlate::card() const
{
    return juce::Rectangle<int>(cardWidth, cardHeight).withPosition(cardOrigin()).toFloat();
}

juce::Rectangle<float> PresetMetaPlate::nameField() const
{
    // Field offsets are fixed distances from the card's corner, in plate units.
    return {card().getX() + 34.0f, card().getY() + 81.0f, 250.0f, 30.0f};
}

juce::Rectangle<float> PresetMetaPlate::categoryField() const
{
    return {card().getX() + 298.0f, card().getY() + 81.0f, 148.0f, 30.0f};
}

juce::Rectangle<float> PresetMetaPlate::tagRowArea() const
{
    return {card().getX() + 34.0f, card().getY() + 139.0f, 412.0f, 30.0f};
}

juce::Rectangle<float> PresetMetaPlate::descriptionField() const
{
    return {card().getX() + 34.0f, card().getY() + 197.0f, 412.0f, 30.0f};
}

juce::Rectangle<float> PresetMetaPlate::saveButton() const
{
    const float width = buttonWidth("SAVE");
    // SAVE's right edge sits at card x + 446, the same right edge as the fields (34 + 412). CANCEL
    // sits 8 units to its left.
    return {card().getX() + 446.0f - width, card().getY() + 248.0f, width, 26.0f};
}

juce::Rectangle<float> PresetMetaPlate::cancelButton() const
{
    const float width = buttonWidth("CANCEL");
    return {saveButton().getX() - 8.0f - width, card().getY() + 248.0f, width, 26.0f};
}

void PresetMetaPlate::resized()
{
    // Each box sits one unit inside the frame paint draws. The tag box follows the add element of
    // the current tag row.
    nameBox.setBounds(nameField().reduced(1.0f).toNearestInt());
    descriptionBox.setBounds(descriptionField().reduced(1.0f).toNearestInt());
    tagBox.setBounds(layoutTagRow().add.toNearestInt());
}

juce::StringArray PresetMetaPlate::parseTagText(const juce::String& text) const
{
    return options.parseTags ? options.parseTags(text) : splitTagText(text);
}

// Each parsed piece is parsed once more and added unless it is already a chip. The box is then
// emptied and the layout redone, since the new chips push the tag box along.
void PresetMetaPlate::addTypedTags()
{
    for (const auto& piece : parseTagText(tagBox.getText()))
    {
        for (const auto& tag : parseTagText(piece))
            tags.addIfNotAlreadyThere(tag);
        resized();
        repaint();
    }
    tagBox.clear();
    tagBox.repaint();
    resized();
    repaint();
}

juce::String PresetMetaPlate::tagSuggestion() const
{
    // Only the typed text is lower-cased, so known tags are compared exactly as stored. Example:
    // typed "wa" with known tags "warm" and "wash" gives "warm", the first in list order. Exact
    // matches and existing chips are skipped.
    const auto typed = tagBox.getText().trim().toLowerCase();
    if (typed.isEmpty())
        return {};
    for (const auto& known : options.knownTags)
        if (known.startsWith(typed) && known != typed && !tags.contains(known))
            return known;
    return {};
}

void PresetMetaPlate::acceptSuggestion()
{
    const auto suggestion = tagSuggestion();
    if (suggestion.isEmpty())
        return;
    tagBox.setText(suggestion, false);
    addTypedTags();
}

void PresetMetaPlate::startTagEntry()
{
    // The flag is set before resized(), so the layout already gives the tag box its fixed width.
    tagEditing = true;
    resized();
    tagBox.setVisible(true);
    keptfocus::request(tagBox);
    repaint();
}

PresetMetaPlate::TagRow PresetMetaPlate::layoutTagRow() const
{
    const auto origin = cardOrigin();
    const float y = (float)origin.y + 144.0f;
    const auto font = chipFont();
    // While typing, the add element is the fixed-width tag box. Otherwise it is the "+ ADD TAG"
    // label's width plus 16.
    const float addWidth = tagEditing ? (float)addTagBoxWidth : ceilWidth(font, "+ ADD TAG") + 16.0f;
    float x = (float)origin.x + 39.0f;
    const float limit = (float)origin.x + 441.0f;

    TagRow row;
    for (int i = 0; i < tags.size(); ++i)
    {
        const float width = ceilWidth(font, tags[i].toUpperCase()) + 26.0f;
        const float reserve = i == tags.size() - 1 ? 0.0f : 40.0f;
        // A chip is placed only if there is still room for its gap, the add element and, unless it
        // is the last tag, the 40-unit overflow mark. The loop stops at the first tag that does
        // not fit, so the chips are always the leading tags in order and later, shorter tags are
        // not tried.
        if (x + width + 6.0f + addWidth + reserve > limit)
            break;
        row.chips.add({x, y, width, 20.0f});
        x += width + 6.0f;
    }
    if (row.chips.size() < tags.size())
    {
        // The 34-unit mark plus a 6-unit gap fills the 40 units reserved above.
        row.overflow = {x, y, 34.0f, 20.0f};
        x += 40.0f;
    }
    row.add = {x, y, addWidth, 20.0f};
    return row;
}

PresetMetaPlate::Values PresetMetaPlate::values() const
{
    Values v;
    v.name = nameBox.getText().trim();
    // categoryIndex stays within the list, which the constructor made non-empty.
    v.category = options.categories[categoryIndex];
    v.tags = tags;
    // Text still in the tag box counts too, so SAVE keeps a tag the user typed but never
    // confirmed.
    if (tagBox.getText().trim().isNotEmpty())
        for (const auto& tag : parseTagText(tagBox.getText()))
            v.tags.addIfNotAlreadyThere(tag);
    v.description = descriptionBox.getText().trim();
    return v;
}

void PresetMetaPlate::commit()
{
    // Once close() has begun, a later Return or click saves nothing.
    if (closing)
        return;
    const auto v = values();
    if (requireName && v.name.isEmpty())
    {
        nameMissing = true;
        repaint();
        keptfocus::request(nameBox);
        return;
    }
    // The owner's callback may take the parent away, and the plate with it.
    juce::Component::SafePointer<PresetMetaPlate> self(this);
    // A plate without onSave treats every save as taken.
    const bool taken = !onSave || onSave(v);
    if (taken && self != nullptr)
        close();
}

void PresetMetaPlate::close()
{
    if (closing)
        return;
    closing = true;
    // The plate is hidden at once, but deleted only on a later message-loop turn, because close()
    // is called from the plate's own handlers. The SafePointer makes the deferred delete do
    // nothing if the parent already took the plate.
    setVisible(false);
    juce::MessageManager::callAsync([plate = juce::Component::SafePointer<PresetMetaPlate>(this)]
                                    { delete plate.getComponent(); });
}

void PresetMetaPlate::componentBeingDeleted(juce::Component& component)
{
    // Only the parent is listened to, so this is the parent going. The plate forgets it, so the
    // destructor does not touch it again, and deletes itself at once.
    component.removeComponentListener(this);
    watchedParent = nullptr;
    delete this;
}

void PresetMetaPlate::showCategoryMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    for (int i = 0; i < options.categories.size(); ++i)
    {
        juce::PopupMenu::Item item(options.categories[i]);
        item.setTicked(i == categoryIndex);
        // The menu is asynchronous, so the action holds a SafePointer: a choice made after the
        // plate is gone does nothing.
        item.action = [plate = juce::Component::SafePointer<PresetMetaPlate>(this), i]
        {
            if (plate == nullptr)
                return;
            plate->categoryIndex = juce::jlimit(0, plate->options.categories.size() - 1, i);
            plate->repaint();
        };
        menu.addItem(std::move(item));
    }
    // The target area is converted to screen coordinates, which takes the plate's scale transform
    // into account.
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withParentComponent(this)
                           .withTargetScreenArea(localAreaToGlobal(categoryField().toNearestInt()))
                           .withMinimumWidth(148));
}

bool PresetMetaPlate::keyPressed(const juce::KeyPress& key)
{
    // Every key stops here, so nothing reaches the editor behind the plate while it is open.
    const auto mods = key.getModifiers();
    // Modified keys are swallowed without acting, so Shift+Return neither saves nor closes.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return true;
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        commit();
    else if (key.getKeyCode() == juce::KeyPress::escapeKey)
        close();
    else if (key.getKeyCode() == juce::KeyPress::tabKey && tagEditing)
        acceptSuggestion();
    return true;
}

juce::String PresetMetaPlate::nameNote() const
{
    return nameMissing ? nameMissingNote : juce::String();
}

void PresetMetaPlate::textEditorTextChanged(juce::TextEditor& box)
{
    if (&box == &nameBox)
        nameMissing = false;
    // A typed or pasted comma turns the text into chips at once.
    if (&box == &tagBox && tagBox.getText().containsChar(','))
        addTypedTags();
    repaint();
}

void PresetMetaPlate::textEditorReturnKeyPressed(juce::TextEditor& box)
{
    // Return in a tag box holding text adds tags. Return anywhere else, including an empty tag
    // box, saves.
    if (&box == &tagBox && tagBox.getText().trim().isNotEmpty())
        addTypedTags();
    else
        commit();
}

void PresetMetaPlate::textEditorEscapeKeyPressed(juce::TextEditor& box)
{
    // The first Escape in a tag box with text clears it. The next one closes the plate.
    if (&box == &tagBox && tagBox.getText().isNotEmpty())
    {
        tagBox.clear();
        tagBox.repaint();
        repaint();
    }
    else
    {
        close();
    }
}

void PresetMetaPlate::textEditorFocusLost(juce::TextEditor& box)
{
    // The box hears of a lost focus later: a focus given back meanwhile (the window took the keyboard back
    // from the host's) keeps it open.
    if (&box != &tagBox || closing || tagBox.hasKeyboardFocus(true))
        return;
    // Text left in the tag box when it loses focus becomes chips before the box hides.
    if (tagBox.getText().trim().isNotEmpty())
        addTypedTags();
    tagEditing = false;
    tagBox.setVisible(false);
    resized();
    repaint();
}

int PresetMetaPlate::hoverAt(juce::Point<float> position) const
{
    // The tests run in a fixed order: buttons, category, add element, then chips. Chip i reports
    // hoverChip + i, for example 12 for the third chip.
    if (saveButton().contains(position))
        return hoverSave;
    if (cancelButton().contains(position))
        return hoverCancel;
    if (categoryField().contains(position))
        return hoverCategory;

    const auto row = layoutTagRow();
    // While typing, the add element is the tag box itself, so it is not a hover target.
    if (!tagEditing && row.add.contains(position))
        return hoverAddTag;
    for (int i = 0; i < row.chips.size(); ++i)
        if (row.chips[i].contains(position))
            return hoverChip + i;
    return hoverNothing;
}

void PresetMetaPlate::mouseMove(const juce::MouseEvent& e)
{
    const int now = hoverAt(e.position);
    // The plate repaints only when the hovered element changes.
    if (now == hover)
        return;
    hover = now;
    repaint();
}

void PresetMetaPlate::mouseDown(const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (saveButton().contains(p))
        return commit();
    if (cancelButton().contains(p))
        return close();
    if (categoryField().contains(p))
        return showCategoryMenu();

    const auto row = layoutTagRow();
    for (int i = 0; i < row.chips.size(); ++i)
        if (row.chips[i].contains(p))
        {
            // Clicking a chip removes that tag. Hover is reset because the chip indices after it
            // shift down.
            tags.remove(i);
            hover = hoverNothing;
            resized();
            repaint();
            return;
        }

    // While typing, a click to the right of the tag box on its row takes the suggestion. Other
    // clicks in this state do nothing here, and losing focus closes the box.
    if (tagEditing)
    {
        const auto box = row.add;
        const bool besideTheBox = p.y >= box.getY() && p.y <= box.getBottom() && p.x > box.getRight();
        if (besideTheBox)
            acceptSuggestion();
        return;
    }
    // Clicking anywhere on the tag row, not only on the add button, starts typing a tag.
    if (row.add.contains(p) || tagRowArea().contains(p))
        startTagEntry();
}
} // namespace orbel
