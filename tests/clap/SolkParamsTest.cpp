/*
 * Checks the plug-in's parameter extension, one fresh SolkInstance per test: the info of each of
 * the fifteen parameters in index order, ids that match across instances, text read and shown both
 * ways, and a flush while inactive. Raw extension calls go through solk.params with solk.plugin,
 * and the instance's helpers take a parameter's name. The tests compare against fixed tables, so
 * adding or reordering a parameter means editing the table in InfoFlagsRangesAndDefaults.
 */
#include "SolkInstance.h"
#include "tests/support/TypedTextCases.h"

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// The whole flags word is compared with EXPECT_EQ, so a choice must carry exactly both the stepped
// and enum bits and nothing more.
constexpr std::uint32_t stepped = clapabi::paramIsStepped;
constexpr std::uint32_t automatable = clapabi::paramIsAutomatable;
constexpr std::uint32_t choice = clapabi::paramIsStepped | clapabi::paramIsEnum;
constexpr std::uint32_t bypass = clapabi::paramIsBypass;
} // namespace

// getInfo(i) is matched to row i, so the parameters must keep this exact index order.
TEST(SolkClapParams, InfoFlagsRangesAndDefaults)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    // Release's default text shows that its plain value is not milliseconds: the plain value 50 on
    // a 0 to 100 range shows "219 ms".
    const struct
    {
        const char* name;
        std::uint32_t flags;
        double min, max, def;
        const char* defaultText;
    } table[] = {
        {"Input", automatable, 0, 10, 5, "5.0"},
        {"Ratio", choice | automatable, 0, 4, 1, "4:1"},
        {"Punch", automatable, 0, 100, 50, "50 %"},
        {"Release", automatable, 0, 100, 50, "219 ms"},
        {"Output", automatable, -12, 12, 0, "0.0 dB"},
        {"Mix", automatable, 0, 100, 100, "100 %"},
        {"Colour", choice | automatable, 0, 2, 1, "H2"},
        {"Auto Gain", stepped | automatable, 0, 1, 1, "On"},
        {"SC HPF", choice | automatable, 0, 5, 3, "120 Hz"},
        {"Sidechain Source", choice | automatable, 0, 1, 0, "Internal"},
        {"Stereo Mode", choice | automatable, 0, 2, 0, "Stereo"},
        {"Oversampling", choice | automatable, 0, 2, 1, "2x"},
        {"Bypass", stepped | automatable | bypass, 0, 1, 0, "Off"},
        {"Delta", stepped, 0, 1, 0, "Off"},
        {"SC Listen", stepped, 0, 1, 0, "Off"},
    };
    // The count must equal the table's fifteen rows, so the loop reaches every index.
    ASSERT_EQ(solk.params->count(solk.plugin), std::size(table));
    std::set<clapabi::Id> ids;
    for (std::uint32_t i = 0; i < std::size(table); ++i)
    {
        const auto& row = table[i];
        clapabi::ParamInfo info{};
        ASSERT_TRUE(solk.params->getInfo(solk.plugin, i, &info));
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.flags, row.flags) << row.name;
        EXPECT_DOUBLE_EQ(info.minValue, row.min) << row.name;
        EXPECT_DOUBLE_EQ(info.maxValue, row.max) << row.name;
        EXPECT_DOUBLE_EQ(info.defaultValue, row.def) << row.name;
        // A fresh instance must already hold each parameter at its declared default.
        EXPECT_DOUBLE_EQ(solk.value(row.name), row.def) << row.name;
        EXPECT_EQ(solk.text(row.name, row.def), row.defaultText);
        EXPECT_NE(info.id, clapabi::invalidId);
        ids.insert(info.id);
    }
    // The set keeps only distinct ids, so an equal size means no two parameters share one.
    EXPECT_EQ(ids.size(), std::size(table));
    clapabi::ParamInfo none{};
    // Index 15 is one past the last of fifteen, so getInfo must refuse it.
    EXPECT_FALSE(solk.params->getInfo(solk.plugin, 15, &none));
}

// The first, a middle and the last parameter must get the same id in two separate instances.
TEST(SolkClapParams, IdsStayTheSameAcrossInstances)
{
    SolkInstance first, second;
    ASSERT_TRUE(first.ok() && second.ok());
    for (const char* name : {"Input", "Oversampling", "SC Listen"})
        EXPECT_EQ(first.info(name).id, second.info(name).id) << name;
}

// Each case reads a typed text, then shows the value that was read. Output's "-40" is clamped to
// -12. Release takes both times and percents, and higher plain values show shorter times: 50 shows
// 219 ms, 75 shows 94 ms and 100 shows 40 ms. Input shows one decimal, so 7.25 shows "7.2", and
// Mix shows whole percents, so 12.5 shows "12 %".
TEST(SolkClapParams, TextsBothWays)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const struct
    {
        const char* name;
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {"Input", "7.25", 7.25, "7.2"},       {"Output", "+3 dB", 3.0, "+3.0 dB"},
        {"Output", "-40", -12.0, "-12.0 dB"}, {"Release", "40 ms", 100.0, "40 ms"},
        {"Release", "75 %", 75.0, "94 ms"},   {"Ratio", "SLAM", 4.0, "SLAM"},
        {"SC HPF", "Off", 0.0, "Off"},        {"Mix", "12.5", 12.5, "12 %"},
    };
    for (const auto& c : cases)
    {
        double value = -1;
        ASSERT_TRUE(solk.params->textToValue(solk.plugin, solk.info(c.name).id, c.typed, &value)) << c.name;
        EXPECT_NEAR(value, c.value, 1e-4) << c.name << " " << c.typed;
        EXPECT_EQ(solk.text(c.name, value), c.shown) << c.name;
    }

    // A short buffer cuts the text and still terminates it; an unknown id is refused.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Four bytes hold three characters and the terminator, so "-12.0 dB" is cut to "-12".
    ASSERT_TRUE(solk.params->valueToText(solk.plugin, solk.info("Output").id, -12.0, small, sizeof(small)));
    EXPECT_STREQ(small, "-12");
    double ignored = 0;
    // No parameter has the id 12345, so both directions must return false.
    EXPECT_FALSE(solk.params->textToValue(solk.plugin, 12345u, "1", &ignored));
    EXPECT_FALSE(solk.params->valueToText(solk.plugin, 12345u, 1.0, small, sizeof(small)));

    // Values that are not numbers have no text, and no text reads as one.
    for (const char* name : {"Input", "Output", "Mix", "Release"})
    {
        const auto id = solk.info(name).id;
        EXPECT_FALSE(solk.params->valueToText(solk.plugin, id, std::nan(""), small, sizeof(small))) << name;
        EXPECT_FALSE(solk.params->textToValue(solk.plugin, id, "nan", &ignored)) << name;
    }
}

// Each case first sets its parameter to a start value with flushValue. A text that is read must
// land within the case's tolerance, and a refused text must leave the out value at the sentinel.
// Either way the parameter keeps its start value, because textToValue only converts.
TEST(SolkClapParams, TypedTextsAreReadByTheOneRuleAndRefusedTextChangesNothing)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    // This lies outside every parameter's range, so any value written by a refused read shows up.
    constexpr double untouched = -12345.0;
    for (const auto& c : typedtext::cases())
    {
        SCOPED_TRACE(typedtext::describe(c));
        solk.flushValue(c.parameter.name, c.parameter.start);
        double value = untouched;
        const bool read =
            solk.params->textToValue(solk.plugin, solk.info(c.parameter.name).id, c.typed.c_str(), &value);
        EXPECT_EQ(read, c.plain.has_value());
        if (c.plain)
            EXPECT_NEAR(value, *c.plain, c.tolerance);
        else
            EXPECT_EQ(value, untouched) << "a refused text leaves the host's value alone";
        EXPECT_DOUBLE_EQ(solk.value(c.parameter.name), c.parameter.start) << "reading a text sets nothing";
    }

    // Bytes that are not UTF-8, and no text at all.
    const auto outputId = solk.info("Output").id;
    const std::string notUtf8[] = {
        std::string("\xff\xfe") + "5",     // bytes that never start a character
        "5 \xc3",                          // a character cut short
        std::string("\xed\xa0\x80") + "5", // a surrogate
        "\xc0\xb5",                        // "5" in an overlong form
    };
    for (const auto& bytes : notUtf8)
    {
        double value = untouched;
        EXPECT_FALSE(solk.params->textToValue(solk.plugin, outputId, bytes.c_str(), &value));
        EXPECT_EQ(value, untouched);
    }
    // A null text and a null out pointer must each be refused.
    double value = untouched;
    EXPECT_FALSE(solk.params->textToValue(solk.plugin, outputId, nullptr, &value));
    EXPECT_FALSE(solk.params->textToValue(solk.plugin, outputId, "5", nullptr));
}

// The instance is never activated. The Output and Ratio events take effect at once, Mix's -1e9 is
// clamped to its minimum of 0, and the unknown id is skipped. The output queue must stay empty.
TEST(SolkClapParams, FlushWhileInactiveSetsValuesWithoutEcho)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    EventList events;
    events.paramValue(solk.info("Output").id, 6.0);
    events.paramValue(solk.info("Ratio").id, 4.0);
    events.paramValue(solk.info("Mix").id, -1e9); // clamped to the range
    events.paramValue(12345u, 1.0);               // unknown id: ignored
    EventSink sink;
    solk.params->flush(solk.plugin, events.input(), sink.output());
    EXPECT_EQ(solk.currentText("Output"), "+6.0 dB");
    EXPECT_EQ(solk.currentText("Ratio"), "SLAM");
    EXPECT_DOUBLE_EQ(solk.value("Mix"), 0.0);
    EXPECT_TRUE(sink.events.empty()) << "the host's own changes must not come back";
}
