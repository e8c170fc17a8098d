// The host-state reader built with UndefinedBehaviorSanitizer that ends the program at its first report: a
// length field of any value is refused or taken without undefined behaviour.
#include "processor/HostStateFormat.h"
#include "support/StateBlob.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using marqen::hoststate::readBlob;
using marqen::hoststate::Refusal;

// Returns a copy of the blob, taken by value, with bytes 4..7 overwritten by length in
// little-endian order; the blob must already hold at least those 8 header bytes.
juce::MemoryBlock withLengthField(juce::MemoryBlock blob, juce::uint32 length)
{
    const auto field = juce::ByteOrder::swapIfBigEndian(length);
    std::memcpy(static_cast<char*>(blob.getData()) + 4, &field, sizeof field);
    return blob;
}

Refusal refusalOf(const juce::MemoryBlock& blob)
{
    // Only the refusal in readBlob's result is compared; the size fits an int for these small
    // blobs.
    return readBlob(blob.getData(), static_cast<int>(blob.getSize()), "SOLK").refusal;
}
} // namespace

TEST(HostStateLengthField, EveryValueIsRefusedOrTakenAsItsSizeSays)
{
    const juce::String xml = "<SOLK/>";
    const auto blob = stateblob::blobOf(xml); // 8 header bytes, the text and its terminating zero
    const auto exact = static_cast<juce::uint32>(xml.getNumBytesAsUTF8());
    // With "<SOLK/>" exact is 7. Lengths 1 and 6 leave bytes after the text, 7 and 8 are taken, 9
    // and the huge values, including those that would be negative as a signed int, are refused as
    // mismatches.
    const struct
    {
        const char* name;
        juce::uint32 length;
        Refusal refusal;
    } rows[] = {
        {"0", 0, Refusal::lengthMismatch},
        {"1", 1, Refusal::trailingBytes},
        {"one short", exact - 1, Refusal::trailingBytes},
        {"exact", exact, Refusal::none},
        {"the zero included", exact + 1, Refusal::none},
        {"one past", exact + 2, Refusal::lengthMismatch},
        {"0x7fffffff", 0x7fffffffu, Refusal::lengthMismatch},
        {"0x80000000", 0x80000000u, Refusal::lengthMismatch},
        {"0x80000001", 0x80000001u, Refusal::lengthMismatch},
        {"0xfffffff0", 0xfffffff0u, Refusal::lengthMismatch},
        {"0xffffffff", 0xffffffffu, Refusal::lengthMismatch},
    };
    for (const auto& row : rows)
        EXPECT_EQ(refusalOf(withLengthField(blob, row.length)), row.refusal) << "length field " << row.name;
}

TEST(HostStateLengthField, AHeaderWithOneByteOfTextAndTheTopBitSetIsRefused)
{
    // Four header bytes, a length field whose little-endian value is 0x80000000, and a single byte
    // of text.
    const unsigned char bytes[] = {0x56, 0x43, 0x32, 0x21, 0x00, 0x00, 0x00, 0x80, 0x78};
    EXPECT_EQ(readBlob(bytes, sizeof bytes, "SOLK").refusal, Refusal::lengthMismatch);
}
