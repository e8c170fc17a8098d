/*
 * Drives the built VST3 module's state handling through the framework's hosting: host-state round
 * trips, malformed, deeply nested and hostile states written into the component part, the factory
 * programs, and the fade that runs when a program change arrives during playback. Values are
 * checked through the parameters' shown texts, and each check after a write waits or pumps
 * messages so the plug-in's timer can apply them. Refusal tests read the plug-in's log only past
 * its length taken just before the write. TwinPlugins runs a changed and a reference instance on
 * the same input, so the fade shows as the difference between their outputs.
 */
#include "host/HostedComponentState.h"
#include "host/HostedPlugin.h"
#include "support/HostileXml.h"
#include "support/StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>

using stateblob::blobOf;
using stateblob::stateWith;
using stateblob::xmlOf;

namespace
{
// parameterNamed gives null for an unknown name, so the name must exist.
juce::String valueText(juce::AudioPluginInstance& plugin, const char* name)
{
    return HostedPlugin::parameterNamed(plugin, name)->getCurrentValueAsText();
}

// Two hosted instances fed the same loud sine; only one of them gets the program change.
struct TwinPlugins
{
    TwinPlugins(double rate, int block) : sampleRate(rate), blockSize(block)
    {
        for (auto* plugin : {&changed, &reference})
        {
            *plugin = HostedPlugin::load(sampleRate, blockSize);
            (*plugin)->prepareToPlay(sampleRate, blockSize);
        }
        HostedPlugin::pumpMessages(50);
    }

    // Both buffers get the same 110 Hz sine at 0.9 peak, and channel 0 of each output is recorded,
    // so the two vectors stay sample-aligned. phase carries on across calls, so the second
    // 256-sample block starts at sample 256 of the same wave, with no jump.
    void processBlock()
    {
        juce::AudioBuffer<float> a(2, blockSize), b(2, blockSize);
        for (int i = 0; i < blockSize; ++i, ++phase)
        {
            const float x =
                0.9f * std::sin(2.0f * 3.14159265f * 110.0f * static_cast<float>(phase / sampleRate));
            for (int c = 0; c < 2; ++c)
            {
                a.setSample(c, i, x);
                b.setSample(c, i, x);
            }
        }
        juce::MidiBuffer midi;
        changed->processBlock(a, midi);
        reference->processBlock(b, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            changedOut.push_back(a.getSample(0, i));
            referenceOut.push_back(b.getSample(0, i));
        }
        HostedPlugin::pumpMessages(5); // lets the plug-in's 2 ms timer see the silence after each block
    }

    std::unique_ptr<juce::AudioPluginInstance> changed, reference;
    double sampleRate;
    int blockSize;
    long phase = 0;
    std::vector<float> changedOut, referenceOut;
};
} // namespace

// The fresh state must match the known fresh text. Then Mix set to 0.25 must come back as 25 % in
// a second instance, whose own state must be byte-identical to the first.
TEST(HostedState, FreshBlobAndAByteIdenticalRoundTrip)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(xmlOf(HostedComponentState::read(*plugin)), stateblob::freshState);

    HostedPlugin::parameterNamed(*plugin, "Mix")->setValueNotifyingHost(0.25f);
    juce::MemoryBlock first, second;
    plugin->getStateInformation(first);
    auto other = HostedPlugin::load();
    other->setStateInformation(first.getData(), static_cast<int>(first.getSize()));
    EXPECT_TRUE(waitForMessages("the state's Mix in the new instance",
                                [&] { return valueText(*other, "Mix") == "25 %"; }));
    other->getStateInformation(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(valueText(*other, "Mix"), "25 %");
}

// Three malformed blobs must each leave Mix at its default 100 %, even though the complete good
// blob asks for 10: the good blob cut short by 12 bytes, a document with an unexpected root, and
// the good blob's first 8 bytes alone.
TEST(HostedState, MalformedStatesAreIgnoredAndValuesAreCleaned)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const auto good = blobOf(stateWith("presetName=\"Bad\"", "<PARAM id=\"mix\" value=\"10\"/>"));
    juce::MemoryBlock truncated(good.getData(), good.getSize() - 12);
    for (const auto& bad : {truncated, blobOf("<OTHER/>"), juce::MemoryBlock(good.getData(), 8)})
    {
        HostedComponentState::write(*plugin, bad);
        HostedPlugin::pumpMessages(20);
        EXPECT_EQ(valueText(*plugin, "Mix"), "100 %");
    }

    // Out-of-range values and values that are not numbers: nan gives Punch its default 50 %, Input
    // 20 is held at 10.0, and Mix 1e300 is held at 100 %.
    HostedComponentState::write(*plugin, blobOf(stateWith("", "<PARAM id=\"punch\" value=\"nan\"/>"
                                                              "<PARAM id=\"input\" value=\"20\"/>"
                                                              "<PARAM id=\"mix\" value=\"1e300\"/>")));
    // The wait is on Input because 50 % and 100 % are also the defaults of Punch and Mix, so those
    // would read right before the state lands.
    EXPECT_TRUE(waitForMessages("Input at 10", [&] { return valueText(*plugin, "Input") == "10.0"; }));
    EXPECT_EQ(valueText(*plugin, "Punch"), "50 %");
    EXPECT_EQ(valueText(*plugin, "Input"), "10.0");
    EXPECT_EQ(valueText(*plugin, "Mix"), "100 %");
}

// Through the VST3 module too, a state nested far beyond the bounds is refused before it is parsed, and the
// log says why.
TEST(HostedState, DeeplyNestedStateIsRefusedAndLogged)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const auto log = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                         .getChildFile("Orbel DSP/SOLK/logs/solk.log");
    // Only log text written after this length counts, so older refusals in the file cannot satisfy
    // the wait.
    const auto logBefore = log.loadFileAsString().length();
    // 100000 nested elements, far past the depth of 16 that the refusal names, are followed by a
    // Mix of 10 that must not be applied.
    const auto nested = blobOf(stateWith("", juce::String::repeatedString("<a>", 100000) +
                                                 juce::String::repeatedString("</a>", 100000) +
                                                 "<PARAM id=\"mix\" value=\"10\"/>"));
    HostedComponentState::write(*plugin, nested);
    const auto refusal = "Refused a host state of " + juce::String(nested.getSize()) +
                         " bytes: elements nested deeper than 16";
    EXPECT_TRUE(waitForMessages("the refusal in the log", [&]
                                { return log.loadFileAsString().substring(logBefore).contains(refusal); }))
        << log.loadFileAsString().substring(logBefore);
    EXPECT_EQ(valueText(*plugin, "Mix"), "100 %");
}

// Hostile texts in the plug-in's state inside the VST3 host state: each is refused and logged, nothing
// changes, and the module still takes a good state afterwards.
TEST(HostedState, HostileStateTextsAreRefusedAndTheHostLives)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const auto log = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                         .getChildFile("Orbel DSP/SOLK/logs/solk.log");
    // A known Mix of 80 % comes first, so any hostile text that got through and changed values
    // would show.
    HostedComponentState::write(*plugin, blobOf(stateWith("", "<PARAM id=\"mix\" value=\"80\"/>")));
    ASSERT_TRUE(waitForMessages("Mix at 80 %", [&] { return valueText(*plugin, "Mix") == "80 %"; }));
    constexpr size_t framingBytes = 9;
    for (const auto& row : hostilexml::hostileXmlTexts("SOLK", (1u << 20) - framingBytes))
    {
        const auto logBefore = log.loadFileAsString().length();
        const auto blob = stateblob::blobOfBytes(row.text);
        HostedComponentState::write(*plugin, blob);
        // Only the prefix with this blob's byte count is matched, so any refusal of this blob
        // satisfies the wait, whatever follows it.
        const auto refusal = "Refused a host state of " + juce::String(blob.getSize()) + " bytes";
        EXPECT_TRUE(
            waitForMessages("the refusal in the log",
                            [&] { return log.loadFileAsString().substring(logBefore).contains(refusal); }))
            << row.what;
        EXPECT_EQ(valueText(*plugin, "Mix"), "80 %") << row.what;
    }
    HostedComponentState::write(*plugin, blobOf(stateWith("", "<PARAM id=\"mix\" value=\"30\"/>")));
    EXPECT_TRUE(waitForMessages("Mix at 30 %", [&] { return valueText(*plugin, "Mix") == "30 %"; }));
}

// The module lists 40 programs. Choosing 10 must apply its values, seen as Ratio SLAM and Input
// 10.0, and must report 10 as current.
TEST(HostedPrograms, TheFactoryListAndAProgramChange)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getNumPrograms(), 40);
    EXPECT_EQ(plugin->getProgramName(0), "Init");
    EXPECT_EQ(plugin->getProgramName(34), "Mix Bus - Ducker (Ext SC)");

    plugin->setCurrentProgram(10);
    EXPECT_TRUE(
        waitForMessages("the program's Ratio", [&] { return valueText(*plugin, "Ratio") == "SLAM"; }));
    EXPECT_EQ(valueText(*plugin, "Input"), "10.0");
    EXPECT_EQ(plugin->getCurrentProgram(), 10);
}

// The program change alters only the sidechain source, which without a sidechain bus leaves the sound as it
// is: the changed instance's output is the reference output times the fader's multiplier. Counted in the
// output, the fade-out ends at the first silent sample: at 48 kHz the multiplier rounds to 0 one sample
// before the gain reaches 0 (after 241 samples).
TEST(HostedStateChangeFade, ExactCountsAndNoStepUnderALoudSignal)
{
    // Expected lengths in samples for each rate: hold and fade-in last the same time at both
    // rates, since 2880/48000 = 2646/44100 = 60 ms and 480/48000 = 441/44100 = 10 ms.
    const struct
    {
        double sampleRate;
        int fadeOut, hold, fadeIn;
    } cases[] = {{48000.0, 240, 2880, 480}, {44100.0, 221, 2646, 441}};
    for (const auto& c : cases)
    {
        TwinPlugins twins(c.sampleRate, 256);
        ASSERT_NE(twins.changed, nullptr);
        twins.changed->setCurrentProgram(1);
        HostedPlugin::pumpMessages(100);
        auto drumPunch = xmlOf(HostedComponentState::read(*twins.changed));
        // Both instances get program 1's state text with presetBank rewritten to user, and the
        // changed one also has scsource at 1.0 instead of 0.0. The later setCurrentProgram(1)
        // therefore changes only scsource on the changed instance.
        drumPunch = drumPunch.replace("presetBank=\"factory\"", "presetBank=\"user\"");
        HostedComponentState::write(*twins.reference, blobOf(drumPunch));
        HostedComponentState::write(
            *twins.changed,
            blobOf(drumPunch.replace("id=\"scsource\" value=\"0.0\"", "id=\"scsource\" value=\"1.0\"")));
        HostedPlugin::pumpMessages(50);
        const int latency = twins.changed->getLatencySamples();

        for (int b = 0; b < 8; ++b)
            twins.processBlock();
        ASSERT_EQ(twins.changedOut, twins.referenceOut);
        // Straight on with the blocks: a pause here longer than the plug-in's activity window would let it
        // apply the change without a fade.
        twins.changed->setCurrentProgram(1);
        for (int b = 0; b < 40; ++b)
            twins.processBlock();

        const auto& out = twins.changedOut;
        const auto& ref = twins.referenceOut;
        // Four scans over the changed output: fadeStart is the first sample that differs from the
        // reference, firstZero the first silent one, firstRise the first sound after the silence,
        // and i stops where the output equals the reference again. blockEnd rounds firstZero up to
        // the next block boundary, so firstZero 2300 gives (2300 / 256 + 1) · 256 = 2304.
        size_t i = 0;
        while (i < out.size() && out[i] == ref[i])
            ++i;
        const size_t fadeStart = i;
        while (i < out.size() && out[i] != 0.0f)
            ++i;
        const size_t firstZero = i;
        while (i < out.size() && out[i] == 0.0f)
            ++i;
        const size_t firstRise = i;
        while (i < out.size() && out[i] != ref[i])
            ++i;
        const size_t blockEnd = (firstZero / 256 + 1) * 256;

        // Counts include both ends, hence the + 1: a fade of 240 samples that starts at 2048 puts
        // the first zero at 2287.
        EXPECT_EQ(firstZero - fadeStart + 1, static_cast<size_t>(c.fadeOut)) << c.sampleRate;
        // The hold starts with the first block after the change ran, which a busy machine may delay by whole
        // blocks of silence.
        EXPECT_GE(firstRise - blockEnd, static_cast<size_t>(c.hold + latency)) << c.sampleRate;
        // Any delay must come in whole blocks: with a hold of 2880 and latency L, firstRise −
        // blockEnd may be 2880 + L, 2880 + L + 256 and so on, but nothing in between.
        EXPECT_EQ((firstRise - blockEnd - static_cast<size_t>(c.hold + latency)) % 256, 0u) << c.sampleRate;
        EXPECT_EQ(i - firstRise + 1, static_cast<size_t>(c.fadeIn)) << c.sampleRate;
        EXPECT_EQ(twins.changed->getCurrentProgram(), 1);

        // No step between neighbouring samples may exceed the reference's largest step by more
        // than fadeAllowance, which is 1.5708 · 1000 / (48000 · 5) ≈ 0.0065 at 48 kHz and ≈ 0.0071
        // at 44.1 kHz.
        float largestStep = 0.0f, referenceStep = 0.0f;
        for (size_t n = 1; n < out.size(); ++n)
        {
            largestStep = std::max(largestStep, std::abs(out[n] - out[n - 1]));
            referenceStep = std::max(referenceStep, std::abs(ref[n] - ref[n - 1]));
        }
        const auto fadeAllowance = static_cast<float>(1.5708 * 1000.0 / (c.sampleRate * 5.0));
        EXPECT_LE(largestStep, referenceStep + fadeAllowance) << c.sampleRate;
    }
}
