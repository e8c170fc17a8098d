// Bytes that are not UTF-8 through every edge where bytes become text: the framework's strings, a folder's
// file names, the settings file of an older build, an HTTP answer, a CLAP host's text, and
// the preset names and lists made of such text. Each becomes well-formed text, with U+FFFD for each part
// that is not UTF-8, or is refused; nothing reads or writes past a text's end (unit_memcheck runs this
// under valgrind).
#include "LoopbackHttpServer.h"
#include "processor/PresetStoreLists.h"
#include "processor/PresetStoreNames.h"
#include "services/FileNameBytes.h"
#include "services/FolderFiles.h"
#include "services/HttpFetch.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/SettingsFile.h"
#include "services/SettingsFormat.h"
#include "services/Utf8Bytes.h"
#include "support/TemporaryHome.h"
#include "wrappers/clap/ClapHostText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
const std::string fffd = "\xef\xbf\xbd";

std::string times(int count, const std::string& text)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

struct NotUtf8
{
    const char* what;
    std::string bytes;
    // The text made of them: U+FFFD for a byte that starts no character, or for the longest start of a
    // character that breaks off.
    std::string text;
};

const NotUtf8 rows[] = {
    {"lone continuation byte", "a\x80z", "a" + fffd + "z"},
    {"lone continuation byte at the end", "favourites\x80", "favourites" + fffd},
    {"overlong NUL before text", "favourites\xc0\x80x", "favourites" + fffd + fffd + "x"},
    {"overlong A", "\xc1\x81", fffd + fffd},
    {"lead byte alone", "\xe6", fffd},
    {"lead cut short by the end", "A\xe6\x80", "A" + fffd},
    {"six-byte lead before text", "\xfc-", fffd + "-"},
    {"five-byte form", "5\xf8\x88\x80\x80\x80", "5" + times(5, fffd)},
    {"six-byte form", "6\xfc\x84\x80\x80\x80\x80", "6" + times(6, fffd)},
    {"surrogate", "s\xed\xa0\x80", "s" + times(3, fffd)},
    {"past U+10FFFF", "\xf4\x90\x80\x80", times(4, fffd)},
    {"four-byte form cut before text", "\xf0\x9f\x8ex", fffd + "x"},
    {"cut forms and bytes past the lead range", " \xf0\x90\x80" + std::string(51, '\xf1') + "\xef\x33\xff",
     " " + fffd + times(51, fffd) + fffd + "3" + fffd},
    {"a Windows-1252 euro sign in a long name", "Caf\x80" + std::string(80, 'x'),
     "Caf" + fffd + std::string(80, 'x')},
};

std::string bytesOf(const juce::String& text)
{
    return std::string(orbel::utf8BytesOf(text));
}

// The bytes as an older build wrote them into the settings file: \x and two hex digits for each byte that is
// not ASCII.
std::string withOldEscapes(const std::string& bytes)
{
    std::string escaped;
    for (const auto byte : bytes)
        escaped +=
            (unsigned char)byte < 0x80
                ? std::string(1, byte)
                : "\\x" +
                      juce::String::toHexString((int)(unsigned char)byte).paddedLeft('0', 2).toStdString();
    return escaped;
}

bool createEmptyFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

class BytesNotUtf8 : public testing::Test
{
  protected:
    TemporaryHome home;
};
} // namespace

TEST_F(BytesNotUtf8, EveryStringTheFrameworkMakesOfThemIsWellFormed)
{
    for (const auto& row : rows)
    {
        const auto* start = row.bytes.data();
        const auto* end = start + row.bytes.size();
        juce::String appended("<");
        appended += row.bytes.c_str();
        const juce::String made[] = {juce::String::fromUTF8(start, (int)row.bytes.size()),
                                     juce::String::fromUTF8(start),
                                     juce::String(juce::CharPointer_UTF8(start)),
                                     juce::String(juce::CharPointer_UTF8(start), juce::CharPointer_UTF8(end)),
                                     juce::String(juce::CharPointer_UTF8(start), row.bytes.size()),
                                     juce::String(row.bytes),
                                     juce::String(juce::StringRef(start)),
                                     appended.substring(1)};
        for (const auto& text : made)
        {
            EXPECT_EQ(bytesOf(text), row.text) << row.what;
            EXPECT_EQ(text.length(), (int)text.getCharPointer().length()) << row.what;
        }
    }
}

TEST_F(BytesNotUtf8, AFolderNamesTheFileWithUFFFDAndTheProgramsListingRefusesIt)
{
    const auto folder = home.path().getChildFile("names");
    for (const auto& row : rows)
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(createEmptyFile(folder.getFullPathName().toStdString() + "/" + row.bytes)) << row.what;
        ASSERT_TRUE(folder.getChildFile("plain.txt").create());

        juce::StringArray names;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
            names.add(file.getFileName());
        EXPECT_EQ(names.size(), 2) << row.what;
        EXPECT_TRUE(names.contains(juce::String::fromUTF8(row.text.c_str()))) << row.what;
        EXPECT_TRUE(names.contains("plain.txt")) << row.what;

        const auto listing = orbel::filesInFolder(folder);
        ASSERT_EQ(listing.files.size(), 1) << row.what;
        EXPECT_EQ(listing.files[0].getFileName(), "plain.txt") << row.what;
        EXPECT_EQ(listing.namesNotUtf8, std::vector<std::string>{row.bytes}) << row.what;

        ASSERT_EQ(::unlink((folder.getFullPathName().toStdString() + "/" + row.bytes).c_str()), 0);
        ASSERT_TRUE(folder.deleteRecursively());
    }
}

// A settings file of an older build, which wrote escapes for such bytes: the value reads as text with U+FFFD,
// the key is left out and logged, and the file's other values (one of them a key that the bad key decoded
// to before) stay.
TEST_F(BytesNotUtf8, AnOlderBuildsSettingsFileKeepsItsOtherValues)
{
    const auto file = orbel::settings::settingsFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    for (const auto& row : rows)
    {
        const auto escaped = juce::String::fromUTF8(withOldEscapes(row.bytes).c_str());
        juce::XmlElement document("PROPERTIES");
        const std::pair<juce::String, juce::String> plain[] = {
            {"favourites", "U:Keep\nF:Drum Punch"}, {"A", "a"}, {"favouritesx", "x"}};
        for (const auto& [key, value] : plain)
        {
            auto* entry = document.createNewChildElement("VALUE");
            entry->setAttribute("name", key);
            entry->setAttribute("val", value);
        }
        auto* badKey = document.createNewChildElement("VALUE");
        badKey->setAttribute("name", escaped);
        badKey->setAttribute("val", "lost");
        badKey->setAttribute("escaped", "name");
        auto* badValue = document.createNewChildElement("VALUE");
        badValue->setAttribute("name", "recentPresets");
        badValue->setAttribute("val", "U:" + escaped + "\nU:Zed");
        badValue->setAttribute("escaped", "val");
        ASSERT_TRUE(document.writeTo(file));

        const auto read = orbel::settings::readSettingsFile(file);
        ASSERT_EQ(read.state, orbel::settings::SettingsOnDisk::State::read) << row.what;
        EXPECT_EQ(read.values.size(), 4) << row.what;
        EXPECT_EQ(read.values["favourites"], "U:Keep\nF:Drum Punch") << row.what;
        EXPECT_EQ(read.values["A"], "a") << row.what;
        EXPECT_EQ(read.values["favouritesx"], "x") << row.what;
        EXPECT_EQ(bytesOf(read.values["recentPresets"]), "U:" + row.text + "\nU:Zed") << row.what;
        EXPECT_EQ(read.keysNotUtf8, juce::StringArray(juce::String::fromUTF8(row.text.c_str()))) << row.what;

        EXPECT_EQ(marqen::readFavourites(), juce::StringArray("U:Keep", "F:Drum Punch")) << row.what;
        EXPECT_EQ(marqen::readRecentPresets(),
                  juce::StringArray("U:" + juce::String::fromUTF8(row.text.c_str()), "U:Zed"))
            << row.what;
        {
            const orbel::settings::SharedSettingsFile opened(file, orbel::settings::options());
            EXPECT_EQ(opened.getValue("favourites"), "U:Keep\nF:Drum Punch") << row.what;
        }
        EXPECT_TRUE(orbel::logFile().loadFileAsString().contains(juce::String::fromUTF8(row.text.c_str())))
            << row.what;
        ASSERT_TRUE(orbel::logFile().deleteFile());
    }
}

// setValue compares the new value with the old one: a change to text made of such bytes is kept, and every
// key and value a string holds reads back as it is.
TEST_F(BytesNotUtf8, ASettingsChangeToSuchTextIsKeptAndReadsBack)
{
    for (const auto& row : rows)
    {
        const auto text = juce::String::fromUTF8(row.bytes.data(), (int)row.bytes.size());
        auto* settings = orbel::settings::get();
        settings->setValue("k", "k");
        settings->setValue("k", "k" + text);
        settings->setValue(text, "k" + text);
        EXPECT_EQ(bytesOf(settings->getValue("k")), "k" + row.text) << row.what;

        const auto read = orbel::settings::readSettingsFile(orbel::settings::settingsFile());
        EXPECT_EQ(bytesOf(read.values["k"]), "k" + row.text) << row.what;
        EXPECT_EQ(bytesOf(read.values[text]), "k" + row.text) << row.what;
        settings->removeValue(text);
    }
}

TEST_F(BytesNotUtf8, PresetNamesMadeOfSuchTextAreWellFormedAndCutWithinTheirLimit)
{
    for (const auto& row : rows)
    {
        const auto text = juce::String::fromUTF8(row.bytes.data(), (int)row.bytes.size());
        const auto legal = marqen::legalPresetName(text);
        EXPECT_TRUE(orbel::isWellFormedUtf8(bytesOf(legal))) << row.what;
        EXPECT_TRUE(text.contains(legal)) << row.what;
        const auto file = marqen::userPresetFile(text);
        EXPECT_EQ(bytesOf(file.getFileName()), row.text + ".solk") << row.what;

        for (size_t limit = 0; limit <= row.text.size(); ++limit)
        {
            const auto cut = bytesOf(orbel::cutToUtf8Bytes(text, limit));
            EXPECT_LE(cut.size(), limit) << row.what;
            EXPECT_GT(cut.size() + 4, limit) << row.what; // no more than one character short
            EXPECT_EQ(row.text.compare(0, cut.size(), cut), 0) << row.what;
        }
    }
}

TEST_F(BytesNotUtf8, TheLogShowsSuchTextAndNamesWithUFFFD)
{
    std::string expected;
    for (const auto& row : rows)
    {
        orbel::appendLogLine(juce::String::fromUTF8(row.bytes.data(), (int)row.bytes.size()));
        expected += row.text + "\n";
    }
    juce::MemoryBlock written;
    ASSERT_TRUE(orbel::logFile().loadFileAsData(written));
    const std::string log(static_cast<const char*>(written.getData()), written.getSize());
    EXPECT_TRUE(orbel::isWellFormedUtf8(log));
    // Each line: "YYYY-MM-DD HH:MM:SS " and the message.
    std::string messages;
    for (size_t start = 0, end = 0; start < log.size(); start = end + 1)
    {
        end = log.find('\n', start);
        messages += log.substr(start + 20, end - start - 20) + "\n";
    }
    EXPECT_EQ(messages, expected);
}

TEST_F(BytesNotUtf8, ACLAPHostsTextMadeOfThemIsRefused)
{
    for (const auto& row : rows)
        EXPECT_FALSE(solkclap::textFromHost(row.bytes.c_str()).has_value()) << row.what;
}

TEST_F(BytesNotUtf8, AnHttpAnswerReadsAsWellFormedText)
{
    std::string answer;
    LoopbackHttpServer server([&answer](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
                              { reply.answer(200, answer); });
    for (const auto& row : rows)
    {
        answer = row.bytes;
        EXPECT_EQ(bytesOf(orbel::online::httpFetch(juce::URL(server.address()), {}, 5000)), row.text)
            << row.what;
    }
}
