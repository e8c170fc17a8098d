// Values typed into the panel's value bubble on a real processor: numbers apply as one gesture and one
// undo step; a text that names no value changes nothing at all.
#include "PanelControlTestSupport.h"
#include "SolkPanelTestAccess.h"
#include "tests/support/TypedTextCases.h"

#include <gtest/gtest.h>

#include <optional>

using namespace paneltest;

using Access = marqen::ui::SolkPanelTestAccess;

namespace
{
struct Case
{
    const char* id;
    float startPlain;
    const char* typed;
    std::optional<float> expectedPlain; // nothing: the value stays
};

const Case cases[] = {
    {"input", 7.0f, "abc", {}},       {"input", 7.0f, "", {}},
    {"input", 7.0f, " ", {}},         {"input", 7.0f, "-", {}},
    {"input", 7.0f, ".", {}},         {"input", 7.0f, "x2", {}},
    {"release", 70.0f, "abc", {}},    {"release", 70.0f, "ms", {}},
    {"release", 70.0f, "%", {}},      {"output", 6.0f, "dB", {}},
    {"output", 6.0f, "-dB", {}},      {"mix", 40.0f, "%", {}},
    {"ratio", 1.0f, "abc", {}},       {"ratio", 1.0f, "4", {}},
    {"input", 7.0f, "2.5", 2.5f},     {"input", 7.0f, " .5 ", 0.5f},
    {"input", 7.0f, "1e3", 10.0f},    {"input", 7.0f, "-3.5", 0.0f},
    {"output", 6.0f, "-3.5", -3.5f},  {"output", 0.0f, "12 dB", 12.0f},
    {"output", 6.0f, "+2", 2.0f},     {"release", 70.0f, "1200 ms", 0.0f},
    {"release", 70.0f, "25%", 25.0f}, {"mix", 40.0f, "80 %", 80.0f},
    {"ratio", 1.0f, "SLAM", 4.0f},    {"ratio", 1.0f, "8:1", 2.0f},
    {"ratio", 1.0f, "slam", 4.0f},
};

juce::String describe(const Case& c)
{
    return juce::String(c.id) + " <- \"" + c.typed + "\"";
}
} // namespace

TEST(ValueTypeIn, NumbersApplyAndTextWithoutOneChangesNothing)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(describe(c));
        SolkProcessor processor;
        marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
        panel.setBounds(0, 0, 1200, 359);
        setPlain(processor, c.id, c.startPlain);
        processor.apvts.copyState(); // the start value is in the tree, not an undo step of the test's
        processor.undoManager.clearUndoHistory();
        auto* parameter = processor.apvts.getParameter(c.id);
        const float before = parameter->getValue();

        GestureLog gestures(processor);
        panel.showBubbleFor(c.id);
        auto& bubble = Access::bubble(panel);
        ASSERT_TRUE(bubble.isTyping());
        bubble.typingField()->setText(c.typed, false);
        bubble.typingField()->onReturnKey();
        pumpMessages();
        processor.apvts.copyState();

        EXPECT_FALSE(bubble.isTyping());
        if (c.expectedPlain.has_value())
        {
            EXPECT_NEAR(plainOf(processor, c.id), *c.expectedPlain, 1e-4f);
            EXPECT_EQ(gestures.begun, 1);
            EXPECT_EQ(gestures.ended, 1);
            EXPECT_TRUE(processor.platform.canUndo());
        }
        else
        {
            EXPECT_EQ(parameter->getValue(), before);
            EXPECT_EQ(gestures.begun, 0);
            EXPECT_EQ(gestures.ended, 0);
            EXPECT_FALSE(processor.platform.canUndo());
            EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 0);
        }
    }
}

namespace
{
void typeAndPressReturn(solk::ui::ValueBubble& bubble, const std::string& typed)
{
    auto* field = bubble.typingField();
    field->setText(juce::String::fromUTF8(typed.data(), static_cast<int>(typed.size())), false);
    field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}
} // namespace

TEST(ValueTypeIn, TheTableOfTypedTextsThroughTheValueField)
{
    for (const auto& c : typedtext::cases())
    {
        SCOPED_TRACE(typedtext::describe(c));
        SolkProcessor processor;
        marqen::ui::SolkPanel panel{processor, [](const juce::String& key) { return key; }};
        panel.setBounds(0, 0, 1200, 359);
        setPlain(processor, c.parameter.id, static_cast<float>(c.parameter.start));
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
        auto* parameter = processor.apvts.getParameter(c.parameter.id);
        const float before = parameter->getValue();

        GestureLog gestures(processor);
        panel.showBubbleFor(c.parameter.id);
        auto& bubble = Access::bubble(panel);
        ASSERT_TRUE(bubble.isTyping());
        typeAndPressReturn(bubble, c.typed);
        pumpMessages();
        processor.apvts.copyState();

        EXPECT_FALSE(bubble.isTyping());
        if (c.plain.has_value())
        {
            EXPECT_NEAR(plainOf(processor, c.parameter.id), *c.plain, c.tolerance);
            EXPECT_EQ(gestures.begun, 1);
            EXPECT_EQ(gestures.ended, 1);
            EXPECT_TRUE(processor.platform.canUndo());
        }
        else
        {
            EXPECT_EQ(parameter->getValue(), before);
            EXPECT_EQ(gestures.begun, 0);
            EXPECT_FALSE(processor.platform.canUndo());
            EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 0);
        }
    }
}
