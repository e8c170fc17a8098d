/*
 * Checks how preset files are written, read back and refused, and how tag text is split into tags.
 * Most tests build a preset with `warmBass`, write it into the fixture's `files` folder under a
 * fresh `TemporaryHome`, and compare the exact bytes or the values read back. Hand-written
 * documents check lenient number parsing, comments and bad input. `withNoRoomForBytes` runs a
 * write under a zero file-size limit to show that a failed write leaves the earlier file intact.
 */
#include "processor/PresetFile.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace marqen;

namespace
{
// The file system takes no byte for the time of one action, as a full disk or a spent quota would.
template <typename Action> auto withNoRoomForBytes(Action action)
{
    // The old limits are kept whole so that both the soft and the hard limit can be put back
    // afterwards; only the soft limit is lowered, so raising it again needs no privilege.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto none = before;
    none.rlim_cur = 0;
    // Under POSIX, going past `RLIMIT_FSIZE` sends `SIGXFSZ`, which ends the process by default;
    // when it is ignored, the write fails with `EFBIG` instead, which is what the action should
    // see.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &none);
    // The result is held until both the limit and the handler are restored, so the assertions run
    // under normal conditions.
    const auto result = action();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    return result;
}

struct PresetFileTest : testing::Test
{
    TemporaryHome home;
    // Members are initialised in declaration order, so `home` exists before its path is used here.
    juce::File folder = home.path().getChildFile("files");

    PresetFileTest() { folder.createDirectory(); }

    // Overwrites any earlier file of that name, so a test can reuse one name for several
    // documents.
    juce::File fileWith(const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithText(text);
        return file;
    }

    // Leading and trailing spaces test trimming. `5.3f` tests writing a float-derived double at
    // full precision. `bypass` and a numeric `presetName` are values that the written document is
    // expected to drop.
    static PresetData warmBass()
    {
        PresetData preset;
        preset.name = " Warm Bass ";
        preset.meta.category = "Bass";
        preset.meta.tags = {"warm", "bass"};
        preset.meta.description = "Round and even. ";
        preset.values.set("input", (double)5.3f);
        preset.values.set("ratio", 1.0);
        preset.values.set("output", -1.5);
        preset.values.set("bypass", 1.0);
        preset.values.set("presetName", 7.0);
        preset.values.set("mix", 100.0);
        preset.values.set("tiny", 0.000001);
        return preset;
    }
};
} // namespace

TEST_F(PresetFileTest, WritesTheExactDocument)
{
    const auto file = folder.getChildFile("Warm Bass.solk");
    ASSERT_TRUE(writePresetFile(file, warmBass()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    // Expects CRLF line ends, attributes wrapped onto indented lines, trimmed name and
    // description, tags joined with ", ", and `tiny` written as 1.0e-6. The number stored under
    // `presetName` is replaced by the name text.
    EXPECT_EQ(bytes.toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "\r\n"
              "<SOLKPRESET input=\"5.300000190734863\" ratio=\"1.0\" output=\"-1.5\" mix=\"100.0\"\r\n"
              "            tiny=\"1.0e-6\" presetName=\"Warm Bass\" presetCategory=\"Bass\" "
              "presetTags=\"warm, bass\"\r\n"
              "            presetDescription=\"Round and even.\"/>\r\n");
    // Written through a temporary file that is renamed over the target: nothing else is left behind.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(PresetFileTest, ReadsBackWhatItWrote)
{
    const auto file = folder.getChildFile("x.solk");
    ASSERT_TRUE(writePresetFile(file, warmBass()));
    const auto read = readPresetFile(file);
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.name, "Warm Bass");
    EXPECT_EQ(read.meta.category, "Bass");
    EXPECT_EQ(read.meta.tags.joinIntoString("|"), "warm|bass");
    EXPECT_EQ(read.meta.description, "Round and even.");
    // An exact comparison, because the float-derived value must survive the round trip unchanged.
    EXPECT_EQ((double)read.values["input"], (double)5.3f);
    EXPECT_EQ((double)read.values["output"], -1.5);
    EXPECT_DOUBLE_EQ((double)read.values["tiny"], 0.000001);
    EXPECT_FALSE(read.values.contains("bypass"));
    // Five values remain: input, ratio, output, mix and tiny.
    EXPECT_EQ(read.values.size(), 5);
}

TEST_F(PresetFileTest, AttributeTextsThatAreNoNumberAreSkipped)
{
    // The lowercase root is accepted. With no `presetName`, the name comes from the file name. A
    // blank category falls back to "User". `bypass` is read back even though writing drops it.
    const auto read = readPresetFile(fileWith("Hand Made.solk", R"(<?xml version="1.0"?>
<solkpreset a="1e3" b=" -0.5 " c="+2" d="" e="-" f="warm" g="1,5" bypass="1" presetCategory="   "/>)"));
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.name, "Hand Made");
    EXPECT_EQ(read.meta.category, "User");
    EXPECT_TRUE(read.meta.tags.isEmpty());
    EXPECT_EQ((double)read.values["a"], 1000.0);
    EXPECT_EQ((double)read.values["b"], -0.5);
    EXPECT_EQ((double)read.values["c"], 2.0);
    EXPECT_EQ((double)read.values["bypass"], 1.0);
    for (auto* skipped : {"d", "e", "f", "g"})
        EXPECT_FALSE(read.values.contains(skipped)) << skipped;

    // An empty `presetName` attribute still wins over the file name.
    const auto named = readPresetFile(fileWith("Other.solk", R"(<SOLKPRESET presetName=""/>)"));
    ASSERT_TRUE(named.valid);
    EXPECT_EQ(named.name, "");
}

// Comments and declarations may hold quotes and angle brackets that belong to no tag.
TEST_F(PresetFileTest, HandMadeFilesWithCommentsAreRead)
{
    // In order, these hold an apostrophe in a comment, a quote and a fake root tag in a comment,
    // "->" in a comment inside the root, ">" in a processing instruction, and tag-like text in
    // CDATA.
    const char* documents[] = {
        R"(<?xml version="1.0"?><!-- Tom's bass --><SOLKPRESET input="6.0"/>)",
        R"(<!-- "quoted - <SOLKPRESET/> --><SOLKPRESET input="6.0"/>)",
        R"(<SOLKPRESET input="6.0"><!-- it's -> here --></SOLKPRESET>)",
        R"(<?note it's > fine?><SOLKPRESET input="6.0"/>)",
        R"(<SOLKPRESET input="6.0"><![CDATA[ it's <b> ]]></SOLKPRESET>)",
    };
    for (const auto* text : documents)
    {
        const auto read = readPresetFile(fileWith("Commented.solk", text));
        EXPECT_TRUE(read.valid) << text;
        EXPECT_EQ((double)read.values["input"], 6.0) << text;
    }
}

TEST_F(PresetFileTest, RefusesWhatIsNoPreset)
{
    // Reading a FIFO would block until a writer came; the check must refuse it without opening it.
    const auto namedPipe = [this](const char* name)
    {
        const auto pipe = folder.getChildFile(name);
        EXPECT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
        return pipe;
    };
    // Thirty thousand nested elements inside the root.
    const juce::String deep =
        juce::String::repeatedString("<a>", 30000) + juce::String::repeatedString("</a>", 30000);
    // The description alone fills `maxPresetFileBytes`, so the wrapper pushes the file past the
    // limit.
    const auto oversized = R"(<SOLKPRESET presetDescription=")" +
                           juce::String::repeatedString("x", (int)maxPresetFileBytes) + R"("/>)";
    // A DOCTYPE that defines entities must be refused.
    const juce::String laughs = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>
<SOLKPRESET presetName="&lol2;"/>)";

    const struct
    {
        const char* what;
        juce::File file;
    } cases[] = {
        {"no path", juce::File()},
        {"missing", folder.getChildFile("missing.solk")},
        {"folder", folder},
        {"empty", fileWith("empty.solk", "")},
        {"not XML", fileWith("text.solk", "input=5")},
        {"truncated", fileWith("cut.solk", R"(<SOLKPRESET input="5.0" presetNa)")},
        {"unclosed root", fileWith("unclosed.solk", R"(<SOLKPRESET input="5.0")")},
        {"other root", fileWith("other.solk", R"(<PRESET input="5.0"/>)")},
        {"open comment", fileWith("comment.solk", R"(<SOLKPRESET input="5.0"/><!-- it's)")},
        {"DOCTYPE", fileWith("doctype.solk", laughs)},
        {"nested deeply", fileWith("deep.solk", "<SOLKPRESET>" + deep + "</SOLKPRESET>")},
        {"oversized", fileWith("big.solk", oversized)},
        {"FIFO", namedPipe("pipe.solk")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readPresetFile(c.file).valid) << c.what;
}

TEST_F(PresetFileTest, AFailedWriteLeavesTheEarlierFileWhole)
{
    const auto file = folder.getChildFile("Warm Bass.solk");
    {
        juce::FileOutputStream out(file);
        // Plain text with no byte-order mark, so the earlier content can be compared as a string.
        ASSERT_TRUE(out.openedOk() && out.writeText("earlier", false, false, nullptr));
    }
    EXPECT_FALSE(withNoRoomForBytes([&] { return writePresetFile(file, warmBass()); }));
    EXPECT_EQ(file.loadFileAsString(), "earlier");
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 1) << "no temporary file is left";

    // A directory as the target fails, and the directory must survive.
    EXPECT_FALSE(writePresetFile(folder, warmBass()));
    EXPECT_TRUE(folder.isDirectory());
}

// Tags are lowercased, lose any leading hashes, are split on commas and semicolons, are dropped
// when blank and are kept once in first-seen order. A quoted part keeps its comma and its quotes.
TEST(PresetTags, ParseIntoLowerCaseUniqueTags)
{
    const struct
    {
        const char* text;
        const char* tags;
    } cases[] = {
        {"Warm, #Drums;; warm", "warm|drums"},
        {R"("a,b", c)", R"("a,b"|c)"},
        {" ##Lead ;  ; LEAD,lead ", "lead"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTags(c.text).joinIntoString("|"), c.tags) << c.text;
}
