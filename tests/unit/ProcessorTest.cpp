/*
 * Unit tests of SolkProcessor, each on a fresh processor. They cover which bus layouts it accepts,
 * its name, MIDI flags and parameter list, its latency after prepareToPlay, its meters on an empty
 * block, the clip lamp's threshold and hold time, and how the two listen switches exclude each
 * other. The helpers at the top build layouts, set a parameter by its plain value and record which
 * parameters open a change gesture.
 */
#include "processor/ParameterIds.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// The sidechain, when given, becomes the second input bus, so nullopt gives a one-input layout
// while Set::disabled() still adds a second bus that is disabled.
juce::AudioProcessor::BusesLayout layoutOf(Set in, Set out, std::optional<Set> sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    if (sidechain)
        layout.inputBuses.add(*sidechain);
    layout.outputBuses.add(out);
    return layout;
}

// The plain value goes through the parameter's own range to 0..1 before the host is notified. For
// a choice parameter, for example, index 2.0 becomes that choice's normalised position. The id
// must name a parameter of apvts.
void setPlain(SolkProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// Keeps only the indices of gesture begins, in the order they come, so a test can count how many
// gestures a call opened and on which parameters.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        begun.add(index);
    }
    juce::Array<int> begun;
};
} // namespace

// Expected rules from the table: main input and output must match and be mono or stereo, and the
// sidechain may be absent, mono, stereo or disabled. Every other set is refused.
TEST(SolkProcessor, BusRules)
{
    SolkProcessor p;
    const struct
    {
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    } cases[] = {
        {layoutOf(Set::mono(), Set::mono(), std::nullopt), true},
        {layoutOf(Set::stereo(), Set::stereo(), std::nullopt), true},
        {layoutOf(Set::mono(), Set::stereo(), std::nullopt), false},
        {layoutOf(Set::stereo(), Set::mono(), std::nullopt), false},
        {layoutOf(Set::create5point1(), Set::create5point1(), std::nullopt), false},
        {layoutOf(Set::stereo(), Set::stereo(), Set::mono()), true},
        {layoutOf(Set::stereo(), Set::stereo(), Set::stereo()), true},
        {layoutOf(Set::stereo(), Set::stereo(), Set::disabled()), true},
        {layoutOf(Set::stereo(), Set::stereo(), Set::create5point1()), false},
        {layoutOf(Set::stereo(), Set::stereo(), Set::quadraphonic()), false},
    };
    // The row index is streamed so that a failure names the case.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(p.isBusesLayoutSupported(cases[i].layout), cases[i].accepted) << "case " << i;
}

TEST(SolkProcessor, IdentityAndParameters)
{
    SolkProcessor p;
    EXPECT_EQ(p.getName(), "SOLK");
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    const auto& parameters = p.getParameters();
    // ASSERT rather than EXPECT, so that a wrong count stops before ids::all is indexed past its
    // end.
    ASSERT_EQ(parameters.size(), 15);
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]);
        ASSERT_NE(withId, nullptr);
        EXPECT_EQ(withId->paramID, marqen::ids::all[i]);
        EXPECT_EQ(withId->getVersionHint(), 1);
        // Only the two listen switches are expected to be hidden from automation.
        const bool listen = withId->paramID == "delta" || withId->paramID == "sclisten";
        EXPECT_EQ(withId->isAutomatable(), !listen) << withId->paramID;
    }
    EXPECT_EQ(p.getBypassParameter(), p.apvts.getParameter("bypass"));
}

TEST(SolkProcessor, LatencyAfterPrepareFollowsTheFactor)
{
    SolkProcessor p;
    // The order 2, 0, 1 makes each prepare start from a different earlier latency, so a value left
    // over from the previous prepare would fail. The rates are 48 kHz and 512 samples throughout.
    for (const auto& [index, latency] : {std::pair{2.0f, 74}, std::pair{0.0f, 0}, std::pair{1.0f, 5}})
    {
        setPlain(p, "os", index);
        p.prepareToPlay(48000.0, 512);
        EXPECT_EQ(p.getLatencySamples(), latency) << index;
    }
}

TEST(SolkProcessor, EmptyBlockLeavesMetersUntouched)
{
    SolkProcessor p;
    p.prepareToPlay(48000.0, 64);
    // Two channels with zero samples.
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    p.processBlock(empty, midi);
    // -100 dB is the meters' floor; a zero-length block must not move them.
    EXPECT_EQ(p.outputDb.load(), -100.0f);
    EXPECT_EQ(p.inputDb.load(), -100.0f);
}

TEST(SolkProcessor, ClipLampLightsOnlyNearFullScale)
{
    const struct
    {
        float peakDb;
        bool lit;
    } cases[] = {{-0.2f, false}, {-0.05f, true}, {0.0f, true}};
    for (const auto& c : cases)
    {
        // A fresh processor for each case, so a hold time set by an earlier case cannot carry
        // over.
        SolkProcessor p;
        setPlain(p, "os", 0.0f);
        setPlain(p, "mix", 0.0f); // the dry path at 1x is the input itself
        p.prepareToPlay(48000.0, 64);
        // Four channels of 64 silent samples; only sample 10 of channel 0 is set.
        juce::AudioBuffer<float> buffer(4, 64);
        buffer.clear();
        // For -0.05 dB this is a gain of about 0.9943. With the dry mix at 1x, the output peak
        // should read back within 0.01 dB.
        buffer.setSample(0, 10, juce::Decibels::decibelsToGain(c.peakDb));
        juce::MidiBuffer midi;
        // The time is taken before processing, so a lit lamp must hold until at least one second
        // after this moment.
        const double before = juce::Time::getMillisecondCounterHiRes();
        p.processBlock(buffer, midi);
        EXPECT_NEAR(p.outputDb.load(), c.peakDb, 0.01f);
        if (c.lit)
            EXPECT_GE(p.clipHoldUntilMs.load(), before + 1000.0);
        else
            EXPECT_EQ(p.clipHoldUntilMs.load(), 0.0);
    }
}

// Turning one listen switch on turns the other off. Each call opens a gesture only for the
// parameters whose value it changes.
TEST(SolkProcessor, ListenModesExcludeEachOther)
{
    SolkProcessor p;
    GestureCounter gestures;
    p.addListener(&gestures);
    const int deltaIndex = p.apvts.getParameter("delta")->getParameterIndex();
    const int listenIndex = p.apvts.getParameter("sclisten")->getParameterIndex();

    p.setListenMode("delta", true);
    p.setListenMode("sclisten", true);
    EXPECT_LT(p.apvts.getParameter("delta")->getValue(), 0.5f);
    EXPECT_GE(p.apvts.getParameter("sclisten")->getValue(), 0.5f);
    // Delta on opens one gesture. The listen switch then opens one on delta to turn it off and one
    // on itself, giving three in that order.
    EXPECT_EQ(gestures.begun, juce::Array<int>({deltaIndex, deltaIndex, listenIndex}));

    // Asking for a state that already holds changes nothing, so the gesture count stays at three.
    p.setListenMode("sclisten", true);
    p.setListenMode("delta", false);
    EXPECT_EQ(gestures.begun.size(), 3);
    EXPECT_GE(p.apvts.getParameter("sclisten")->getValue(), 0.5f);

    p.clearListenModes();
    EXPECT_LT(p.apvts.getParameter("sclisten")->getValue(), 0.5f);
    // The listener is removed before it goes out of scope, so the processor keeps no pointer to
    // it.
    p.removeListener(&gestures);
}
