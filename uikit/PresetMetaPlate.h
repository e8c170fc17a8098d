#pragma once

#include "uikit/KeepsFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orbel
{
// Tags from comma-separated text: each piece trimmed, leading '#' dropped, lower case; empty and repeated
// tags left out.
juce::StringArray splitTagText(const juce::String& text);

// The modal card for naming and describing a preset. It covers its parent with a blurred, darkened picture
// of it and a centred card with the name, category, tags and description, and hands the values to onSave
// on SAVE; it never writes presets itself. onSave answers whether the values were taken: the plate closes,
// or stays open with what was typed so that it can be corrected. It owns its life: show() creates it, and it
// deletes itself after closing, or at once when the parent goes.
class PresetMetaPlate : public KeepsFocus<juce::Component>,
                        public juce::TextEditor::Listener,
                        public juce::ComponentListener
{
  public:
    struct Values
    {
        juce::String name;
        juce::String category;
        juce::StringArray tags;
        juce::String description;
    };

    struct Options
    {
        juce::StringArray categories;
        std::function<juce::StringArray(const juce::String&)> parseTags;
        juce::StringArray knownTags;
    };

    // A text box of the plate: the plate draws each box's frame, so it repaints when a box's focus changes.
    class Box : public KeepsFocus<juce::TextEditor>
    {
      public:
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;

      private:
        void repaintPlate();
    };

    // Opens the plate over the whole parent, laid out in units of 1 / uiScale of the parent's, and focuses
    // the name (when it must be given) or the description. The plate owns itself: keep at most a SafePointer.
    static PresetMetaPlate* show(juce::Component& parent, const juce::String& title, bool requireName,
                                 const Values& values, Options options,
                                 std::function<bool(const Values&)> onSave, float uiScale);

    PresetMetaPlate(juce::Image backdrop, const juce::String& title, bool requireName, const Values& values,
                    Options options, std::function<bool(const Values&)> onSave);
    ~PresetMetaPlate() override;

    // Closes the plate as CANCEL does, for an owner that takes the values later (after a question).
    void close();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    void textEditorTextChanged(juce::TextEditor& box) override;
    void textEditorReturnKeyPressed(juce::TextEditor& box) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& box) override;
    void textEditorFocusLost(juce::TextEditor& box) override;

    void componentBeingDeleted(juce::Component& component) override;

    // The chips that fit, the "+n" mark for the rest (empty when all fit) and the add element: the
    // "+ ADD TAG" button, or the tag box while tags are typed.
    struct TagRow
    {
        juce::Array<juce::Rectangle<float>> chips;
        juce::Rectangle<float> overflow;
        juce::Rectangle<float> add;
    };

    TagRow layoutTagRow() const;

    // The first known tag that continues the typed text and is not a chip yet; empty when none.
    juce::String tagSuggestion() const;

    // Why SAVE did not save: shown beside the name's heading after SAVE with a blank name, until the name
    // changes; empty otherwise.
    juce::String nameNote() const;
    static const juce::String nameMissingNote;

  private:
    // What the mouse is over; chip i is hoverChip + i.
    enum Hover
    {
        hoverNothing = 0,
        hoverSave = 1,
        hoverCancel = 2,
        hoverAddTag = 3,
        hoverCategory = 4,
        hoverChip = 10
    };

    void commit();
    Values values() const;
    void showCategoryMenu();

    juce::StringArray parseTagText(const juce::String& text) const;
    void addTypedTags();
    void acceptSuggestion();
    void startTagEntry();
    int hoverAt(juce::Point<float> position) const;

    juce::Point<int> cardOrigin() const;
    juce::Rectangle<float> card() const;
    juce::Rectangle<float> nameField() const;
    juce::Rectangle<float> categoryField() const;
    juce::Rectangle<float> tagRowArea() const;
    juce::Rectangle<float> descriptionField() const;
    juce::Rectangle<float> saveButton() const;
    juce::Rectangle<float> cancelButton() const;

    void paintCard(juce::Graphics& g) const;
    void paintHeadings(juce::Graphics& g) const;
    void paintFields(juce::Graphics& g) const;
    void paintTagRow(juce::Graphics& g, const TagRow& row) const;
    void paintAddElement(juce::Graphics& g, juce::Rectangle<float> add) const;

    static void styleBox(Box& box, const juce::Font& font, juce::Colour colour);
    static void drawField(juce::Graphics& g, juce::Rectangle<float> r, bool focused);
    static void drawButton(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                           bool hovered, bool primary);
    static void drawRivet(juce::Graphics& g, juce::Point<float> centre);

    juce::Component::SafePointer<juce::Component> watchedParent;
    juce::Image backdrop;
    juce::String title;
    bool requireName;
    Options options;
    std::function<bool(const Values&)> onSave;
    Box nameBox;
    Box descriptionBox;
    Box tagBox;
    juce::StringArray tags;
    int categoryIndex = 0;
    bool tagEditing = false;
    int hover = 0;
    bool closing = false;
    bool nameMissing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetMetaPlate)
};
} // namespace orbel
