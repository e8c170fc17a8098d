// The context menu of a panel control: value rows by kind of parameter, the MIDI learn rows and the help
// line, built against a real processor and editor.
#include "editor/ControlTooltip.h"
#include "unit/EditorMenuSupport.h"

using namespace menutest;

namespace
{
// Each helper builds the menu afresh from the real editor, so its rows reflect the parameter and
// learn state at the moment of the call.
struct ControlMenu : EditorFixture
{
    juce::StringArray rows(const juce::String& parameterID)
    {
        return describe(editor->buildControlMenu(parameterID));
    }

    // Everything after the value rows: the MIDI learn rows and the help line.
    juce::StringArray learnRows(const juce::String& parameterID)
    {
        // Keeps only the rows between the first and the second "---". The title and value rows
        // before the first separator go, and so does everything from the second separator on, help
        // line included.
        auto all = rows(parameterID);
        const int firstSeparator = all.indexOf("---");
        all.removeRange(0, firstSeparator + 1);
        all.removeRange(all.indexOf("---"), all.size());
        return all;
    }

    juce::StringArray gesturesOf(const juce::String& parameterID, const juce::String& row)
    {
        GestureLog log;
        // The listener is attached for this one choice only and removed before returning. The log
        // then holds just that row's begin, set and end events, and it is not left registered when
        // it goes out of scope.
        processor.addListener(&log);
        choose(editor->buildControlMenu(parameterID), row);
        processor.removeListener(&log);
        return log.events;
    }
};
} // namespace

TEST_F(ControlMenu, ValueRowsByKindOfParameter)
{
    // Index 2 of the SC HPF choices, so the 60 Hz row is the one expected to carry [x].
    setPlain(processor, "schpf", 2.0f); // 60 Hz
    const auto help = [](const char* id) { return controlTooltip(id) + " [off]"; };
    struct Case
    {
        const char* parameterID;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {"ratio",
         {"# Ratio", "2:1", "4:1 [x]", "8:1", "10:1", "SLAM", "---", "MIDI learn", "---", help("ratio")}},
        {"schpf",
         {"# SC HPF", "Off", "30 Hz", "60 Hz [x]", "120 Hz", "200 Hz", "250 Hz", "---", "Default (120 Hz)",
          "---", "MIDI learn", "---", help("schpf")}},
        {"autogain", {"# Auto Gain", "Off", "On [x]", "---", "MIDI learn", "---", help("autogain")}},
        {"input",
         {"# Input",
          "Default (" +
              processor.apvts.getParameter("input")->getText(
                  processor.apvts.getParameter("input")->convertTo0to1(5.0f), 24) +
              ") = Dbl-click",
          utf8("Type a value\xe2\x80\xa6"), "---", "MIDI learn", "---", help("input")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(c.parameterID), c.expected) << c.parameterID;

    // An unknown ID yields no rows, and asking to show its menu must do nothing.
    EXPECT_TRUE(rows("nonsense").isEmpty());
    editor->showControlMenu("nonsense"); // nothing to show, nothing happens
}

TEST_F(ControlMenu, ValueRowsSetTheParameterInOneGesture)
{
    const auto autogain = juce::String(indexOf(processor, "autogain"));
    // Exactly three events on the parameter's index: begin, a set to 0, and end.
    EXPECT_EQ(gesturesOf("autogain", "Off"), juce::StringArray(juce::String("begin ") + autogain,
                                                               "set " + autogain + " 0", "end " + autogain));

    setPlain(processor, "schpf", 0.0f);
    // From Off, the default row moves SC HPF to plain 3, the 120 Hz choice, still within one
    // begin-set-end gesture.
    EXPECT_EQ(gesturesOf("schpf", "Default (120 Hz)").size(), 3);
    EXPECT_EQ(plainOf(processor, "schpf"), 3.0f);

    setPlain(processor, "mix", 40.0f);
    EXPECT_EQ(gesturesOf("mix", "Default (100 %)").size(), 3);
    EXPECT_EQ(plainOf(processor, "mix"), 100.0f);

    // Unlike the main menu's listen rows, these leave the other listen switch alone.
    setPlain(processor, "sclisten", 1.0f);
    gesturesOf("delta", "On");
    EXPECT_EQ(plainOf(processor, "delta"), 1.0f);
    EXPECT_EQ(plainOf(processor, "sclisten"), 1.0f);
}

TEST_F(ControlMenu, MidiLearnRowsFollowTheMap)
{
    // Maps CC 21 to mix, so both learn rows name that controller.
    learnController(processor, "mix", 21);
    EXPECT_EQ(learnRows("mix"), juce::StringArray({"MIDI learn (now CC 21)", "Clear MIDI (CC 21)"}));

    choose(editor->buildControlMenu("mix"), "MIDI learn (now CC 21)");
    EXPECT_EQ(processor.platform.midiLearn.learnTargetId(), "mix");
    EXPECT_EQ(learnRows("mix"), juce::StringArray({"Cancel MIDI learn", "Clear MIDI (CC 21)"}));
    EXPECT_EQ(learnRows("input"), juce::StringArray({"MIDI learn"}));

    choose(editor->buildControlMenu("mix"), "Cancel MIDI learn");
    EXPECT_TRUE(processor.platform.midiLearn.learnTargetId().isEmpty());
    EXPECT_EQ(processor.platform.midiLearn.ccForParameter("mix"), 21) << "cancelling keeps the mapping";

    const auto menu = editor->buildControlMenu("mix");
    choose(menu, "Clear MIDI (CC 21)");
    EXPECT_EQ(processor.platform.midiLearn.ccForParameter("mix"), -1);

    editor.reset();
    // The menu was built while the editor lived. Choosing from it after the reset must not start a
    // learn.
    choose(menu, "MIDI learn (now CC 21)");
    EXPECT_TRUE(processor.platform.midiLearn.learnTargetId().isEmpty()) << "the editor is gone";
}

TEST_F(ControlMenu, TypeAValueOpensTheEntryOverTheControl)
{
    const auto typingFieldIn = [](juce::Component& root)
    {
        juce::TextEditor* found = nullptr;
        // Walks depth-first over every descendant. A later visible TextEditor replaces an earlier
        // one, so found ends as the last visible field in tree order.
        std::function<void(juce::Component&)> walk = [&](juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* field = dynamic_cast<juce::TextEditor*>(child);
                    field != nullptr && field->isVisible())
                    found = field;
                walk(*child);
            }
        };
        walk(root);
        return found;
    };
    // No visible entry field exists before the row is chosen; choosing it must make one appear.
    ASSERT_EQ(typingFieldIn(*editor), nullptr);
    choose(editor->buildControlMenu("input"), utf8("Type a value\xe2\x80\xa6"));
    EXPECT_NE(typingFieldIn(*editor), nullptr);
}
