/*
 * Tests SolkProcessor's host state blob: getStateInformation writes an XML text behind a small
 * binary header, and setStateInformation or restoreHostState reads it back. The blobOf, stateWith
 * and xmlOf helpers build and unpack blobs, and saved and restore wrap the two processor calls so
 * that state can round-trip between instances. The tests cover the layout of a fresh save,
 * byte-identical round trips, each Refusal reason leaving the processor untouched, and cleaning of
 * stored values. They also cover the restored identity, UI scale and program, how a restore clears
 * slots, undo and waiting loads, and that anything saved within maxBytes can be restored.
 */
#include "processor/HostStateFormat.h"
#include "support/StateBlob.h"
#include "unit/PlatformTestAccess.h"

#include <string>
#include <thread>

using stateblob::blobOf;
using stateblob::stateWith;
using stateblob::xmlOf;

#include <gtest/gtest.h>

using marqen::PresetInfo;
using statetest::plainOf;
using statetest::setPlain;

namespace
{
juce::MemoryBlock saved(SolkProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation(blob);
    return blob;
}

void restore(SolkProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

} // namespace

TEST(HostState, BlobOfAFreshInstance)
{
    SolkProcessor p;
    const auto blob = saved(p);
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    // The blob holds 8 header bytes, then the text, then one final zero byte.
    ASSERT_GT(blob.getSize(), 9u);
    // The header is a fixed 32-bit little-endian tag followed by a little-endian length equal to
    // the whole size less 9. That length counts only the text: 8 header bytes and the trailing
    // zero are left out.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);
    EXPECT_EQ(xmlOf(blob), stateblob::freshState);
}

TEST(HostState, BlobAfterChangesCarriesIdentityScaleAndMappings)
{
    SolkProcessor p;
    setPlain(p.apvts, "mix", 50.0f);
    // The quotes in the name must come back escaped as &quot; inside the attribute.
    p.platform.setPresetInfo({"My \"Mix\"", 1, 0}, true);
    p.platform.setUiScale(1.25f);
    // Learning mix and then feeding CC 74 maps that controller, and the save writes the mapping as
    // a CC element inside MIDI at the end of the document.
    p.platform.midiLearn.startLearn("mix");
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 30), 0);
    p.platform.midiLearn.handleMidi(midi);
    const auto xml = xmlOf(saved(p));
    EXPECT_TRUE(xml.contains("<SOLK stateVersion=\"1\" presetName=\"My &quot;Mix&quot;\" presetBank=\"user\" "
                             "uiSize=\"1.25\"><PARAM id=\"input\""))
        << xml;
    EXPECT_TRUE(xml.contains("<PARAM id=\"mix\" value=\"50.0\"/>")) << xml;
    EXPECT_TRUE(xml.endsWith("<MIDI><CC cc=\"74\" param=\"mix\"/></MIDI></SOLK>")) << xml;
}

TEST(HostState, SaveRestoreSaveIsByteIdenticalAndKeepsStoredTexts)
{
    SolkProcessor first;
    // Saving, restoring into a new instance and saving again must give the same bytes.
    setPlain(first.apvts, "release", 61.14f);
    first.platform.setPresetInfo({"Bus Glue", 0, 1}, true);
    const auto blob = saved(first);

    SolkProcessor second;
    restore(second, blob);
    EXPECT_EQ(saved(second), blob);
    // The third identity field, saved as 1, comes back as 0. Bus Glue is a factory name in the
    // factory bank, so the program becomes 29, its factory index.
    EXPECT_EQ(second.platform.getPresetInfo(), (PresetInfo{"Bus Glue", 0, 0}));
    EXPECT_EQ(second.getCurrentProgram(), 29);

    // Texts the host saved stay as they are until the user changes that control.
    restore(second,
            blobOf(stateWith("presetName=\"x\"", "<PARAM id=\"input\" value=\"5.000\"/><PARAM id=\"mix\" "
                                                 "value=\"99.99999999\"/>")));
    setPlain(second.apvts, "punch", 20.0f);
    const auto xml = xmlOf(saved(second));
    EXPECT_TRUE(xml.contains("<PARAM id=\"input\" value=\"5.000\"/>")) << xml;
    EXPECT_TRUE(xml.contains("<PARAM id=\"mix\" value=\"99.99999999\"/>")) << xml;
    // A value the user changed is written afresh with one decimal, as 20.0 here and 50.0 above.
    EXPECT_TRUE(xml.contains("<PARAM id=\"punch\" value=\"20.0\"/>")) << xml;
}

TEST(HostState, MalformedAndForeignBlobsChangeNothing)
{
    // Every malformed variant is derived from this one valid blob, so each differs from it in one
    // respect.
    const auto good = blobOf(stateWith("", "<PARAM id=\"mix\" value=\"10\"/>"));
    auto wrongMagic = good;
    // Bytes 4 and 5 are the low half of the little-endian length, so for a blob under 64 KiB
    // zeroing them makes the stated length 0.
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    auto zeroLength = good;
    static_cast<char*>(zeroLength.getData())[4] = 0;
    static_cast<char*>(zeroLength.getData())[5] = 0;
    auto trailingBytes = good;
    trailingBytes.append("junk", 4);
    // Dropping 20 bytes leaves the header's length pointing past the data.
    juce::MemoryBlock truncated(good.getData(), good.getSize() - 20);
    juce::String deep;
    // Forty levels of nested PARAM elements are wrapped around a valid entry to trigger tooDeep.
    for (int i = 0; i < 40; ++i)
        deep = "<PARAM id=\"u\">" + deep + "</PARAM>";
    // The blob is one byte over maxBytes, zero-filled after a valid blob copied to its start, so
    // only its size can cause the refusal.
    juce::MemoryBlock huge(static_cast<size_t>(marqen::hoststate::maxBytes) + 1, true);
    huge.copyFrom(good.getData(), 0, good.getSize());

    const auto goodXml = xmlOf(good);
    using R = marqen::hoststate::Refusal;
    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
        R refusal;
    } cases[] = {
        {"eight bytes", juce::MemoryBlock(good.getData(), 8), R::tooShort},
        {"wrong magic", wrongMagic, R::notBinaryXml},
        {"length 0", zeroLength, R::lengthMismatch},
        {"length beyond the data", truncated, R::lengthMismatch},
        {"bytes after the text", trailingBytes, R::trailingBytes},
        {"not XML", blobOf("no xml at all"), R::malformed},
        {"cut inside the closing tag", blobOf(goodXml.dropLastCharacters(3)), R::malformed},
        {"cut inside the opening tag", blobOf(goodXml.upToFirstOccurrenceOf("stateVersion", false, false)),
         R::malformed},
        {"foreign root", blobOf("<OTHER><PARAM id=\"mix\" value=\"10\"/></OTHER>"), R::foreignRoot},
        {"deep nesting", blobOf(stateWith("", deep + "<PARAM id=\"mix\" value=\"10\"/>")), R::tooDeep},
        {"document type",
         blobOf(stateWith("", "<PARAM id=\"mix\" value=\"&ten;\"/>")
                    .replace("<SOLK", "<!DOCTYPE SOLK [<!ENTITY ten \"10\">]><SOLK")),
         R::documentType},
        {"too large", huge, R::tooLarge},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh processor with a distinctive identity, so a refusal must leave
        // mix at its fresh value of 100 and the identity as it was.
        SolkProcessor p;
        p.platform.setPresetInfo({"Kept", 1, 1}, true);
        EXPECT_EQ(p.restoreHostState(c.blob.getData(), static_cast<int>(c.blob.getSize())), c.refusal)
            << c.name;
        EXPECT_EQ(plainOf(p.apvts, "mix"), 100.0f) << c.name;
        EXPECT_EQ(p.platform.getPresetInfo(), (PresetInfo{"Kept", 1, 1})) << c.name;
    }
    // The unmodified blob restores with no refusal, so each refusal above comes from its own
    // change.
    EXPECT_EQ(SolkProcessor().restoreHostState(good.getData(), static_cast<int>(good.getSize())), R::none);

    SolkProcessor p;
    // The root name is matched regardless of case: a lower-case solk root still restores mix to
    // 10.
    restore(p, blobOf(stateWith("", "<PARAM id=\"mix\" value=\"10\"/>")
                          .replace("<SOLK", "<solk")
                          .replace("</SOLK", "</solk")));
    EXPECT_EQ(plainOf(p.apvts, "mix"), 10.0f);
}

TEST(HostState, StoredValuesAreCleanedBeforeTheyReachTheParameters)
{
    SolkProcessor p;
    setPlain(p.apvts, "punch", 10.0f);
    setPlain(p.apvts, "output", 4.0f);
    restore(p, blobOf(stateWith("presetName=\"x\"",
                                "<PARAM id=\"input\" value=\"20\"/>"
                                "<PARAM id=\"punch\" value=\"nan\"/>"
                                "<PARAM id=\"output\" value=\"1e300\"/>"
                                "<PARAM id=\"ratio\" value=\"inf\"/>"
                                "<PARAM id=\"release\" value=\"abc\"/>"
                                "<FOO id=\"colour\" value=\"0\"/>"
                                "<PARAM id=\"mix\" value=\"40\"/><PARAM id=\"mix\" value=\"70\"/>"
                                "<PARAM id=\"future\" value=\"3\" extra=\"e\"/><PARAM value=\"1\"/>"
                                "<PARAM id=\"later\" value=\"4\"/>")));
    // Input's 20 comes back as 10, and punch ends at 50, not the 10 set earlier. 1e300 gives
    // output 0, inf gives ratio 1 and abc gives release 0. Colour, named only by a FOO element,
    // ends at 1. Of the two mix entries, the first, 40, is kept.
    const std::pair<const char*, float> expected[] = {{"input", 10.0f}, {"punch", 50.0f},  {"output", 0.0f},
                                                      {"ratio", 1.0f},  {"release", 0.0f}, {"colour", 1.0f},
                                                      {"mix", 40.0f}};
    for (const auto& [id, value] : expected)
        EXPECT_NEAR(plainOf(p.apvts, id), value, 1e-4f) << id;
    // Whatever the stored text, every parameter must end finite.
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE(std::isfinite(parameter->getValue()));

    // The save writes mix once and drops FOO. It carries the unknown PARAM entries, including one
    // without an id, unchanged after the known parameters and before MIDI.
    const auto xml = xmlOf(saved(p));
    EXPECT_EQ(xml.indexOf("id=\"mix\""), xml.lastIndexOf("id=\"mix\""));
    EXPECT_FALSE(xml.contains("FOO"));
    EXPECT_TRUE(
        xml.contains("<PARAM id=\"sclisten\" value=\"0.0\"/><PARAM id=\"future\" value=\"3\" extra=\"e\"/>"
                     "<PARAM value=\"1\"/><PARAM id=\"later\" value=\"4\"/><MIDI/>"))
        << xml;
}

TEST(HostState, IdentityScaleAndProgramFromTheState)
{
    // uiSize 3 comes back as 2, while 0 or no uiSize keeps the earlier 1.5. A bank of User, unlike
    // user, gives bank 0, and file gives bank 2 with the name Init. Only a factory name in the
    // factory bank selects a program.
    const struct
    {
        const char* attributes;
        PresetInfo identity;
        int program;
        float scale;
    } cases[] = {
        {"presetName=\"Drum Punch\" presetBank=\"factory\" uiSize=\"3\"", {"Drum Punch", 0, 0}, 1, 2.0f},
        {"presetName=\"Mine\" presetBank=\"User\" uiSize=\"0\"", {"Mine", 0, 0}, 0, 1.5f},
        {"presetBank=\"file\"", {"Init", 2, 0}, 0, 1.5f},
        {"presetName=\"Drum Punch\" presetBank=\"user\"", {"Drum Punch", 1, 0}, 0, 1.5f},
    };
    for (const auto& c : cases)
    {
        SolkProcessor p;
        p.platform.setUiScale(1.5f);
        p.platform.setPresetInfo({"Before", 1, 1}, true);
        restore(p, blobOf(stateWith(c.attributes, {})));
        EXPECT_EQ(p.platform.getPresetInfo(), c.identity) << c.attributes;
        EXPECT_EQ(p.getCurrentProgram(), c.program) << c.attributes;
        EXPECT_EQ(p.platform.uiScale.load(), c.scale) << c.attributes;
    }
}

TEST(HostState, RestoreEmptiesSlotsUndoAndWaitingChanges)
{
    statetest::RunningProcessor run;
    // Changing mix in slot B and then starting a preset load that waits for silence puts state
    // everywhere a restore has to clear.
    run.platform.selectSlot(1);
    setPlain(run.state, "mix", 20.0f);
    run.processBlocks(2);
    run.platform.loadFactoryPreset(5, false);
    ASSERT_TRUE(run.platform.isWaitingForSilence());
    run.processBlocks(5);

    // The restore cancels the waiting load and the undo history; the timer then applies the
    // restored identity and mix.
    restore(run.processor, blobOf(stateWith("presetName=\"Restored\"", "<PARAM id=\"mix\" value=\"70\"/>")));
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    EXPECT_FALSE(run.platform.canUndo());
    run.platform.timerCallback();
    EXPECT_EQ(run.platform.getPresetInfo(), (PresetInfo{"Restored", 0, 0}));
    EXPECT_NEAR(plainOf(run.state, "mix"), 70.0f, 1e-4f);
    run.processBlocks(200);
    // After 200 blocks, run.gain() is back at 1.
    EXPECT_EQ(run.gain(), 1.0f);

    // Slot B was emptied: choosing it copies the restored state.
    run.platform.selectSlot(1);
    run.processBlocks(5);
    run.platform.timerCallback();
    EXPECT_NEAR(plainOf(run.state, "mix"), 70.0f, 1e-4f);
}

TEST(HostState, CapturedControllerValuesAreDroppedByARestore)
{
    SolkProcessor p;
    // The controller value 0 captured for mix is dropped by the restore, so after the timer mix
    // keeps 60 from the state while CC 74 stays mapped from the state.
    p.platform.midiLearn.startLearn("mix");
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 0), 0);
    p.platform.midiLearn.handleMidi(midi);
    restore(p, blobOf(stateWith("", "<PARAM id=\"mix\" value=\"60\"/>")
                          .replace("<MIDI/>", "<MIDI><CC cc=\"74\" param=\"mix\"/></MIDI>")));
    p.platform.timerCallback();
    EXPECT_NEAR(plainOf(p.apvts, "mix"), 60.0f, 1e-4f);
    EXPECT_EQ(p.platform.midiLearn.ccForParameter("mix"), 74);
}

TEST(HostState, RestoreOnAnotherThreadWinsOverAWaitingPresetLoad)
{
    statetest::RunningProcessor run;
    run.processBlocks(2);
    run.platform.loadFactoryPreset(10, false);
    ASSERT_TRUE(run.platform.isWaitingForSilence());
    run.processBlocks(5);
    const auto blob = blobOf(stateWith("presetName=\"Host\"", "<PARAM id=\"input\" value=\"2\"/>"));
    // The restore runs on another thread while preset 10 waits for silence. After the timer, the
    // host's state is in place and the wait is over.
    std::thread host([&] { restore(run.processor, blob); });
    host.join();
    run.platform.timerCallback();
    EXPECT_FALSE(run.platform.isWaitingForSilence());
    EXPECT_NEAR(plainOf(run.state, "input"), 2.0f, 1e-4f);
    EXPECT_EQ(run.platform.getPresetName(), "Host");
    run.processBlocks(200);
    EXPECT_EQ(run.gain(), 1.0f);
}

// A state the plug-in writes is always one it reads back: a restored state just under the size limit must not
// turn into a save over it, or the next session loses every setting.
TEST(HostState, WhatASavedStateWritesIsAlwaysTakenBack)
{
    // manyUnknown fills the blob to 200 bytes under maxBytes with short unknown entries. growing
    // is a run of '>' characters that XML escaping enlarges when written, so the same content
    // saves larger than it reads.
    std::string manyUnknown, growingUnknown;
    for (int i = 0; manyUnknown.size() < static_cast<size_t>(marqen::hoststate::maxBytes) - 200; ++i)
        manyUnknown += "<PARAM id=\"u" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
    const std::string growing(300000, '>');
    constexpr int kCarried = 64;
    for (int i = 0; i < kCarried; ++i)
        growingUnknown +=
            "<PARAM id=\"g" + std::to_string(i) + "\" text=\"" + growing.substr(0, 4200) + "\"/>";
    const struct
    {
        const char* name;
        juce::String xml;
        int carried;
    } cases[] = {
        {"many unknown entries", stateWith("presetName=\"Carrier\"", juce::String(manyUnknown)), kCarried},
        {"unknown entries that grow when written",
         stateWith("presetName=\"Carrier\"", juce::String(growingUnknown)), 0},
        {"a kept value text that grows",
         stateWith("presetName=\"Carrier\"",
                   "<PARAM id=\"input\" value=\"5" + juce::String(growing) + "\"/>"),
         0},
        {"a name that grows", stateWith("presetName=\"Carrier" + juce::String(growing) + "\"", {}), 0},
    };
    for (const auto& c : cases)
    {
        // mix 10 is inserted before MIDI so each case also checks that a known value survives the
        // second restore.
        const auto carrier = blobOf(c.xml.replace("<MIDI/>", "<PARAM id=\"mix\" value=\"10\"/><MIDI/>"));
        ASSERT_LE(carrier.getSize(), static_cast<size_t>(marqen::hoststate::maxBytes)) << c.name;
        SolkProcessor first;
        ASSERT_EQ(first.restoreHostState(carrier.getData(), static_cast<int>(carrier.getSize())),
                  marqen::hoststate::Refusal::none)
            << c.name;
        const auto written = saved(first);
        // The written blob must fit within maxBytes even where escaping would enlarge it, and a
        // second instance must accept it.
        EXPECT_LE(written.getSize(), static_cast<size_t>(marqen::hoststate::maxBytes)) << c.name;

        SolkProcessor second;
        EXPECT_EQ(second.restoreHostState(written.getData(), static_cast<int>(written.getSize())),
                  marqen::hoststate::Refusal::none)
            << c.name;
        EXPECT_EQ(plainOf(second.apvts, "mix"), 10.0f) << c.name;
        EXPECT_TRUE(second.platform.getPresetName().startsWith("Carrier")) << c.name;
        const auto xml = xmlOf(saved(second));
        int carried = 0;
        // Only the u entries of the first case are counted. The save keeps 64 of them, and the
        // other cases have none.
        for (int at = xml.indexOf("<PARAM id=\"u"); at >= 0; at = xml.indexOf(at + 1, "<PARAM id=\"u"))
            ++carried;
        EXPECT_EQ(carried, c.carried) << c.name;
    }
}
