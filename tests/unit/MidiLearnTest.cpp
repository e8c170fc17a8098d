/*
 * Drives MidiLearn against a real SolkProcessor by feeding it blocks of raw MIDI bytes through
 * handleMidi, then calling applyPending the way a timer would, and reading parameters back in
 * their plain units. startLearn arms a target; the next control change that qualifies binds its
 * controller to that target and disarms learning. Values that arrive afterwards wait until
 * applyPending moves the parameter inside a host gesture. The fixture counts change broadcasts
 * only after flushing pending messages, because they arrive asynchronously. The last tests save
 * the map as a ValueTree and restore it.
 */
#include "processor/MidiLearn.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

using namespace marqen;

namespace
{
// Counts change broadcasts from learn. The count moves only when pending messages are dispatched,
// so changeMessages must be called to read it.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Counts gesture begins only; the other callbacks are required overrides and do nothing. A test
// uses it to tell whether applyPending wrapped its change in a host gesture.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++begun; }
    int begun = 0;
};

struct MidiLearnTest : testing::Test
{
    SolkProcessor processor;
    HostStateChange stateChange;
    // Declared after processor and stateChange because members are built in declaration order, so
    // both exist before learn is constructed from them.
    MidiLearn learn{processor, stateChange};
    ChangeCounter changes;

    MidiLearnTest() { learn.addChangeListener(&changes); }
    // The listener is removed in the destructor body, which runs before any member is destroyed,
    // so learn never holds a pointer to the destroyed counter.
    ~MidiLearnTest() override { learn.removeChangeListener(&changes); }

    // Change messages delivered so far (they are asynchronous).
    int changeMessages()
    {
        // Delivers queued asynchronous change messages first, so the count includes every change
        // made before this call.
        learn.dispatchPendingMessages();
        return changes.count;
    }

    // One block of raw MIDI bytes, as the host hands it to the processor.
    void block(std::initializer_list<std::vector<juce::uint8>> messages)
    {
        juce::MidiBuffer midi;
        // Each message gets the next sample position, so the buffer keeps them in the order they
        // are listed.
        int position = 0;
        for (const auto& bytes : messages)
            midi.addEvent(bytes.data(), (int)bytes.size(), position++);
        learn.handleMidi(midi);
    }

    float plain(const char* id)
    {
        auto* p = processor.apvts.getParameter(id);
        // getValue is normalised to 0..1; convertFrom0to1 maps it back to the parameter's own
        // range, so mix at 1.0 reads 100.
        return p->convertFrom0to1(p->getValue());
    }
};
} // namespace

TEST_F(MidiLearnTest, LearningOnAnyChannelMapsAndMovesTheParameter)
{
    ASSERT_EQ(plain("mix"), 100.0f);
    learn.startLearn("mix");
    EXPECT_EQ(learn.learnTargetId(), "mix");
    const int before = changeMessages();

    // Channel 5 rather than channel 1 shows that the channel plays no part in matching. Controller
    // 74 binds to mix at once and learning disarms, before any value is applied.
    block({{0xB4, 74, 0}}); // channel 5
    EXPECT_EQ(learn.ccForParameter("mix"), 74);
    EXPECT_EQ(learn.learnTargetId(), "");

    GestureCounter gestures;
    processor.addListener(&gestures);
    // applyPending returns how many parameters it moved. Value 0 on controller 74 takes mix to the
    // bottom of its range, 0, inside exactly one gesture.
    EXPECT_EQ(learn.applyPending(), 1);
    processor.removeListener(&gestures);
    EXPECT_EQ(plain("mix"), 0.0f);
    EXPECT_EQ(gestures.begun, 1);
    // One broadcast since learning was armed, for the new mapping.
    EXPECT_EQ(changeMessages(), before + 1);

    EXPECT_EQ(learn.applyPending(), 0);
    // Status 0xB0 is a control change on channel 1, which also drives the mapping, but with the
    // value mix already holds.
    block({{0xB0, 74, 0}});
    EXPECT_EQ(learn.applyPending(), 0); // the value it already has: no gesture
}

TEST_F(MidiLearnTest, AControllerAndAParameterHaveOneMappingEach)
{
    learn.startLearn("mix");
    block({{0xB0, 74, 10}});
    learn.startLearn("output");
    // Learning controller 74 for output takes it away from mix, so mix is left with no controller
    // (-1).
    block({{0xB0, 74, 10}});
    EXPECT_EQ(learn.ccForParameter("output"), 74);
    EXPECT_EQ(learn.ccForParameter("mix"), -1);

    learn.startLearn("output");
    // Relearning output on controller 20 replaces its old controller rather than adding a second
    // mapping.
    block({{0xB0, 20, 10}});
    EXPECT_EQ(learn.ccForParameter("output"), 20);
    ASSERT_EQ(learn.mappings().size(), 1u);
    EXPECT_EQ(learn.mappings()[0].cc, 20);
}

TEST_F(MidiLearnTest, OnlyThreeByteControlChangesBelow120Count)
{
    learn.startLearn("mix");
    // All rejected: controllers 120 and 127 from the channel-mode range, a control change with
    // only two bytes, a note-on (0x90) and a system-exclusive message (0xF0). None binds, so
    // learning stays armed.
    block({{0xB0, 120, 0}, {0xB0, 127, 0}, {0xB0, 5}, {0x90, 60, 100}, {0xF0, 0x7E, 0x01, 0xF7}});
    EXPECT_EQ(learn.learnTargetId(), "mix");
    EXPECT_TRUE(learn.mappings().empty());
    EXPECT_EQ(learn.applyPending(), 0);
}

TEST_F(MidiLearnTest, OnlyTheLatestValueOfATimerPeriodIsApplied)
{
    learn.startLearn("mix");
    // Four values on controller 7 across two blocks collapse into one pending value, the last one,
    // 64. Mix therefore lands at 100 × 64 / 127, about 50.39.
    block({{0xB0, 7, 0}, {0xB0, 7, 127}});
    block({{0xB0, 7, 127}, {0xB0, 7, 64}});
    EXPECT_EQ(learn.applyPending(), 1);
    EXPECT_NEAR(plain("mix"), 100.0f * 64.0f / 127.0f, 1e-3);
}

TEST_F(MidiLearnTest, ControllerValuesSnapToChoicesAndSwitches)
{
    // The plain values of choice and switch parameters are indices. Ratio snaps 64 to choice 2 and
    // 127 to the last choice, 4. Autogain switches on at 64 and stays off at 63.
    const struct
    {
        const char* id;
        int value;
        float plain;
    } cases[] = {{"ratio", 64, 2.0f},
                 {"ratio", 127, 4.0f},
                 {"autogain", 64, 1.0f},
                 {"autogain", 63, 0.0f},
                 {"os", 0, 0.0f}};
    for (const auto& c : cases)
    {
        learn.startLearn(c.id);
        // Every case relearns controller 30, which moves the mapping off the previous case's
        // parameter.
        block({{0xB0, 30, (juce::uint8)c.value}});
        learn.applyPending();
        EXPECT_EQ(plain(c.id), c.plain) << c.id << " " << c.value;
    }
}

TEST_F(MidiLearnTest, AValueForAMappingClearedBeforeTheTimerIsDropped)
{
    learn.startLearn("mix");
    block({{0xB0, 9, 0}});
    // Clearing the mapping also drops the value already pending for it, so applyPending moves
    // nothing and mix keeps its default of 100.
    learn.clearMapping("mix");
    EXPECT_EQ(learn.applyPending(), 0);
    EXPECT_EQ(plain("mix"), 100.0f);
}

TEST_F(MidiLearnTest, ChangeMessagesOnlyForRealChanges)
{
    int expected = changeMessages();
    // None of these changes anything: there is no learn to cancel, no mapping to clear and no
    // parameter named nonsense, so no broadcast follows.
    learn.cancelLearn();
    learn.clearMapping("mix");
    learn.startLearn("nonsense");
    EXPECT_EQ(changeMessages(), expected);

    learn.startLearn("mix");
    EXPECT_EQ(changeMessages(), ++expected);
    learn.cancelLearn();
    EXPECT_EQ(changeMessages(), ++expected);
    learn.clearAll();
    EXPECT_EQ(changeMessages(), ++expected);
}

TEST_F(MidiLearnTest, TheMapSurvivesSaveAndRestoreInControllerOrder)
{
    // Learned out of controller order (90, 3, 44). The saved XML lists the entries by ascending
    // controller.
    for (auto [id, cc] : {std::pair{"output", 90}, {"mix", 3}, {"ratio", 44}})
    {
        learn.startLearn(id);
        block({{0xB0, (juce::uint8)cc, 1}});
    }
    const auto saved = learn.saveState();
    EXPECT_EQ(saved.toXmlString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<MIDI><CC cc=\"3\" param=\"mix\"/><CC cc=\"44\" param=\"ratio\"/><CC cc=\"90\" "
              "param=\"output\"/></MIDI>");

    MidiLearn other{processor, stateChange};
    // Learning armed on other is disarmed by restoreState.
    other.startLearn("punch");
    other.restoreState(saved);
    EXPECT_EQ(other.learnTargetId(), "");
    EXPECT_EQ(other.ccForParameter("ratio"), 44);
    EXPECT_EQ(other.mappings().size(), 3u);

    // A host state without a MIDI child clears the map.
    other.restoreState({});
    EXPECT_TRUE(other.mappings().empty());
    // A fresh MidiLearn still saves an element, with no CC children.
    EXPECT_EQ(MidiLearn(processor, stateChange).saveState().getNumChildren(), 0);
}

TEST_F(MidiLearnTest, RestoreKeepsTheLastOfRepeatsAndSkipsBadEntries)
{
    // Restores the given XML into learn and lists the resulting map as cc:param pairs in map
    // order.
    const auto restored = [&](const char* xml)
    {
        auto tree = juce::ValueTree::fromXml(xml);
        learn.restoreState(tree);
        juce::StringArray result;
        for (const auto& m : learn.mappings())
            result.add(juce::String(m.cc) + ":" + m.parameterID);
        return result.joinIntoString(",");
    };
    EXPECT_EQ(restored(R"(<MIDI><CC cc="10" param="mix"/><CC cc="11" param="mix"/></MIDI>)"), "11:mix");
    // The same parameter twice keeps the later controller; the same controller twice keeps the
    // later parameter.
    EXPECT_EQ(restored(R"(<MIDI><CC cc="10" param="mix"/><CC cc="10" param="output"/></MIDI>)"), "10:output");
    // Every entry here is dropped: controller 120, controller -1, the volume entry, and the
    // entries that lack cc or param.
    EXPECT_EQ(restored(R"(<MIDI><CC cc="120" param="mix"/><CC cc="-1" param="ratio"/>)"
                       R"(<CC cc="5" param="volume"/><CC param="punch"/><CC cc="6"/></MIDI>)"),
              "");
}
