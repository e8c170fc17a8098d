#include "editor/PresetListModel.h"
#include "processor/PresetStoreLists.h"
#include "processor/SolkProcessor.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/SettingsFile.h"
#include "services/SettingsFormat.h"
#include "services/SettingsLock.h"
#include "support/HostileXml.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
struct SettingsFileTest : testing::Test
{
    TemporaryHome home;

    static juce::String valueOnDisk(const juce::String& key)
    {
        const auto xml = juce::parseXML(orbel::settings::settingsFile());
        if (xml == nullptr)
            return "<no file>";
        for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == key)
                return value->getStringAttribute("val");
        return "<absent>";
    }

    static std::unique_ptr<orbel::settings::SharedSettingsFile> openSecondWriter()
    {
        return std::make_unique<orbel::settings::SharedSettingsFile>(orbel::settings::settingsFile(),
                                                                     orbel::settings::options());
    }

    static juce::File lockFile() { return orbel::settings::settingsFile().getSiblingFile("settings.lock"); }

    // The file as another module writes it while it holds the lock.
    static void writeAsAnotherModule(const juce::StringPairArray& values)
    {
        juce::XmlElement document("PROPERTIES");
        for (int i = 0; i < values.size(); ++i)
        {
            auto* value = document.createNewChildElement("VALUE");
            value->setAttribute("name", values.getAllKeys()[i]);
            value->setAttribute("val", values.getAllValues()[i]);
        }
        ASSERT_TRUE(document.writeTo(orbel::settings::settingsFile()));
    }

    // Runs the message loop, and with it the settings object's timer, until the value is on disk.
    static bool valueReachesTheDisk(const juce::String& key, const juce::String& value)
    {
        for (int turn = 0; turn < 1000 && valueOnDisk(key) != value; ++turn)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return valueOnDisk(key) == value;
    }

    // The log's messages, without their time stamps, that start with prefix.
    static juce::StringArray loggedLines(const juce::String& prefix)
    {
        juce::StringArray lines, found;
        lines.addLines(orbel::logFile().loadFileAsString());
        for (const auto& line : lines)
            if (line.substring(20).startsWith(prefix))
                found.add(line.substring(20));
        return found;
    }
};
} // namespace

TEST_F(SettingsFileTest, LivesAmongTheUsersConfiguration)
{
    const auto expected = home.path().getChildFile(".config/Orbel DSP/SOLK/settings.xml");
    EXPECT_EQ(orbel::settings::settingsFile().getFullPathName(), expected.getFullPathName());
    EXPECT_EQ(orbel::settings::defaultFolder(), expected.getParentDirectory());

    orbel::settings::get()->setValue("tooltips", false);
    EXPECT_TRUE(expected.existsAsFile());
    EXPECT_FALSE(home.path().getChildFile("Orbel DSP").exists());
}

TEST_F(SettingsFileTest, EveryChangeIsOnDiskWhenSetValueReturns)
{
    auto* settings = orbel::settings::get();
    EXPECT_EQ(settings, orbel::settings::get());

    settings->setValue("lastUpdateCheck", "1700000000000");
    EXPECT_EQ(valueOnDisk("lastUpdateCheck"), "1700000000000");
    settings->setValue("tooltips", false);
    EXPECT_EQ(valueOnDisk("tooltips"), "0");
    settings->removeValue("tooltips");
    EXPECT_EQ(valueOnDisk("tooltips"), "<absent>");
}

// The framework's shutdown deletes the object; a module that starts the framework again opens the file anew.
TEST_F(SettingsFileTest, AfterShutdownTheNextUseOpensTheFileAgain)
{
    orbel::settings::get()->setValue("hiddenPresets", "Kick Glow");
    juce::DeletedAtShutdown::deleteAll();

    auto* reopened = orbel::settings::get();
    EXPECT_EQ(reopened->getValue("hiddenPresets"), "Kick Glow");
    reopened->setValue("tooltips", false);
    EXPECT_EQ(valueOnDisk("tooltips"), "0");
    EXPECT_EQ(orbel::settings::get(), reopened);
}

TEST_F(SettingsFileTest, KeysAreCaseSensitive)
{
    auto* settings = orbel::settings::get();
    settings->setValue("Tooltips", false);
    EXPECT_FALSE(settings->containsKey("tooltips"));
    EXPECT_TRUE(settings->getBoolValue("tooltips", true));
}

TEST_F(SettingsFileTest, KeysOfAnotherBuildSurvive)
{
    const auto file = orbel::settings::settingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText(
        "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"futureKey\" val=\"kept\"/></PROPERTIES>");

    orbel::settings::get()->setValue("checkForUpdates", false);
    EXPECT_EQ(valueOnDisk("futureKey"), "kept");
    EXPECT_EQ(valueOnDisk("checkForUpdates"), "0");
}

// Two modules (or two hosts) each hold their own object for the one file.
TEST_F(SettingsFileTest, TwoWritersKeepEachOthersLists)
{
    auto* first = orbel::settings::get();
    auto second = openSecondWriter();

    first->setValue("favourites", "U:Bass\nF:Bus Glue");
    second->setValue("recentPresets", "F:Drum Punch");
    first->setValue("hiddenPresets", "Kick Glow");
    second->setValue("showHiddenPresets", true);

    EXPECT_EQ(valueOnDisk("favourites"), "U:Bass\nF:Bus Glue");
    EXPECT_EQ(valueOnDisk("recentPresets"), "F:Drum Punch");
    EXPECT_EQ(valueOnDisk("hiddenPresets"), "Kick Glow");
    EXPECT_EQ(valueOnDisk("showHiddenPresets"), "1");

    EXPECT_EQ(orbel::settings::get()->getValue("recentPresets"), "F:Drum Punch");
    second->refresh();
    EXPECT_EQ(second->getValue("favourites"), "U:Bass\nF:Bus Glue");
}

TEST_F(SettingsFileTest, ARemovalByOneWriterIsNotUndoneByTheOther)
{
    auto* first = orbel::settings::get();
    first->setValue("favourites", "U:Bass");
    auto second = openSecondWriter();

    first->removeValue("favourites");
    second->setValue("tooltips", false);

    EXPECT_EQ(valueOnDisk("favourites"), "<absent>");
    EXPECT_EQ(valueOnDisk("tooltips"), "0");
}

// Read-modify-write changes of one list from two writers at once: each entry appended survives.
TEST_F(SettingsFileTest, ConcurrentListUpdatesLoseNothing)
{
    orbel::settings::get();
    auto second = openSecondWriter();
    constexpr int perWriter = 25;

    const auto appendEntries = [](const juce::String& prefix, auto&& update)
    {
        for (int i = 0; i < perWriter; ++i)
            update(
                [&](juce::PropertiesFile& file)
                {
                    auto list = file.getValue("favourites");
                    file.setValue("favourites",
                                  list + (list.isEmpty() ? "" : "\n") + prefix + juce::String(i));
                });
    };

    std::thread other([&] { appendEntries("U:b", [&](auto&& change) { second->update(change); }); });
    appendEntries("U:a", [](auto&& change) { orbel::settings::update(change); });
    other.join();

    auto entries = juce::StringArray::fromLines(valueOnDisk("favourites"));
    EXPECT_EQ(entries.size(), 2 * perWriter);
    for (int i = 0; i < perWriter; ++i)
    {
        EXPECT_TRUE(entries.contains("U:a" + juce::String(i))) << i;
        EXPECT_TRUE(entries.contains("U:b" + juce::String(i))) << i;
    }
}

// A file that cannot be read at the moment of a change is no writer's removal of every key.
TEST_F(SettingsFileTest, AnUnreadableFileLosesNoKeyOnTheNextChange)
{
    auto* settings = orbel::settings::get();
    settings->setValue("favourites", "U:Bass");
    settings->setValue("hiddenPresets", "Kick Glow");

    const auto file = orbel::settings::settingsFile();
    for (const juce::String damaged : {"", "<PROPERTIES><VALUE name=\"favourites\" val=\"U:B"})
    {
        file.replaceWithText(damaged);
        settings->setValue("tooltips", damaged.isEmpty());

        EXPECT_EQ(valueOnDisk("favourites"), "U:Bass") << damaged;
        EXPECT_EQ(valueOnDisk("hiddenPresets"), "Kick Glow") << damaged;
        EXPECT_EQ(valueOnDisk("tooltips"), damaged.isEmpty() ? "1" : "0") << damaged;
    }

    file.deleteFile();
    settings->setValue("checkForUpdates", false);
    EXPECT_EQ(valueOnDisk("favourites"), "<absent>") << "a deleted file is a reset";
}

// A settings file that another program damaged, or that never was one, still holds what the user set: it is
// moved aside (and the move logged) before the first change writes a new file from this module's view.
TEST_F(SettingsFileTest, ADamagedFileIsMovedAsideBeforeTheFirstWrite)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const auto text = [](const char* t) { return juce::MemoryBlock(t, strlen(t)); };
    juce::String manyValues = "<PROPERTIES>";
    for (int i = 0; i <= orbel::settings::maxSettingsValues; ++i)
        manyValues << "<VALUE name=\"k" << i << "\" val=\"\"/>";
    manyValues << "</PROPERTIES>";
    const unsigned char binary[] = {'P', 'R', 'O', 'P', 2, 0, 0, 0, 0xff, 0xfe, 0, 0x80, '<', 0};
    const Case cases[] = {
        {"cut short", text("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"favourites\" "
                           "val=\"U:Bass\"/><VALUE name=\"hid")},
        {"another root", text("<SETTINGS><VALUE name=\"favourites\" val=\"U:Bass\"/></SETTINGS>")},
        {"not XML", text("favourites=U:Bass\nhiddenPresets=Kick Glow\n")},
        {"unclosed element", text("<PROPERTIES><VALUE name=\"favourites\" val=\"U:Bass\">")},
        {"binary", juce::MemoryBlock(binary, sizeof(binary))},
        {"more values than this program ever writes", text(manyValues.toRawUTF8())},
    };

    std::vector<std::unique_ptr<TemporaryHome>> caseHomes; // each case in a home of its own
    for (const auto& c : cases)
    {
        caseHomes.push_back(std::make_unique<TemporaryHome>());
        const auto file = orbel::settings::settingsFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));

        EXPECT_FALSE(orbel::settings::get()->containsKey("favourites")) << c.what;
        marqen::setFavourite("F:Bus Glue", true); // the star of a preset row

        const auto damaged = file.getSiblingFile("settings.xml.damaged");
        juce::MemoryBlock kept;
        EXPECT_TRUE(damaged.loadFileAsData(kept)) << c.what;
        EXPECT_EQ(kept, c.bytes) << c.what;
        EXPECT_EQ(valueOnDisk("favourites"), "F:Bus Glue") << c.what;
        EXPECT_EQ(orbel::settings::get()->getValue("favourites"), "F:Bus Glue") << c.what;

        const auto logged = loggedLines("Settings file unreadable: ");
        ASSERT_EQ(logged.size(), 1) << c.what;
        EXPECT_TRUE(logged[0].startsWith("Settings file unreadable: " + file.getFullPathName() + " ("))
            << logged[0];
        EXPECT_TRUE(logged[0].endsWith("), moved to settings.xml.damaged")) << logged[0];

        marqen::setFavourite("F:Drum Punch", true);
        EXPECT_EQ(loggedLines("Settings file unreadable: ").size(), 1) << "moved once: " << c.what;
        EXPECT_EQ(valueOnDisk("favourites"), "F:Bus Glue\nF:Drum Punch") << c.what;
    }
    while (!caseHomes.empty())
        caseHomes.pop_back();
}

// Each time the file is found damaged its bytes are kept; once all ten names are taken, the last is reused.
TEST_F(SettingsFileTest, DamagedCopiesAreNumberedAndOnlyTheLastIsReplaced)
{
    auto* settings = orbel::settings::get();
    const auto file = orbel::settings::settingsFile();
    const auto copy = [&](int n) {
        return file.getSiblingFile("settings.xml.damaged" +
                                   (n == 1 ? juce::String() : "." + juce::String(n)));
    };

    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    for (int round = 1; round <= 12; ++round)
    {
        ASSERT_TRUE(file.replaceWithText("damaged " + juce::String(round)));
        settings->setValue("lastUpdateCheck", round);
        EXPECT_EQ(valueOnDisk("lastUpdateCheck"), juce::String(round));
    }

    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(copy(n).loadFileAsString(), "damaged " + juce::String(n)) << n;
    EXPECT_EQ(copy(10).loadFileAsString(), "damaged 12");
    EXPECT_FALSE(copy(11).exists());
}

// While another module holds the lock (stopped mid-write, say), changes are shown at once, never written
// without the lock, and written in their order on that module's content once it lets go.
TEST_F(SettingsFileTest, ChangesWaitForTheLockAndAreWrittenOnTheOthersContent)
{
    auto* settings = orbel::settings::get();
    settings->setValue("favourites", "U:Bass");
    settings->setValue("recentPresets", "F:Init");

    {
        const orbel::settings::FileLock otherModule(lockFile());
        ASSERT_TRUE(otherModule.isLocked());
        juce::StringPairArray others;
        others.set("favourites", "U:Bass\nU:Other");
        others.set("recentPresets", "F:Drum Punch");
        others.set("futureKey", "kept");
        writeAsAnotherModule(others);
        const auto written = orbel::settings::settingsFile().loadFileAsString();

        settings->setValue("tooltips", false);
        marqen::setFavourite("U:Drums", true);
        marqen::setFavourite("U:Bass", false);
        settings->setValue("hiddenPresets", "Kick Glow");
        settings->removeValue("hiddenPresets");
        settings->setValue("showHiddenPresets", true);
        EXPECT_EQ(marqen::readFavourites(), juce::StringArray({"U:Other", "U:Drums"})) << "shown at once";
        EXPECT_FALSE(settings->getBoolValue("tooltips", true));

        juce::MessageManager::getInstance()->runDispatchLoopUntil(1000); // turns of the retry timer
        EXPECT_EQ(orbel::settings::settingsFile().loadFileAsString(), written) << "written without the lock";
    }

    EXPECT_TRUE(valueReachesTheDisk("showHiddenPresets", "1"));
    EXPECT_EQ(valueOnDisk("tooltips"), "0");
    EXPECT_EQ(valueOnDisk("favourites"), "U:Other\nU:Drums");
    EXPECT_EQ(valueOnDisk("recentPresets"), "F:Drum Punch");
    EXPECT_EQ(valueOnDisk("futureKey"), "kept");
    EXPECT_EQ(valueOnDisk("hiddenPresets"), "<absent>");
    EXPECT_EQ(settings->getValue("favourites"), "U:Other\nU:Drums");
}

// The framework's shutdown deletes the object while a change still waits: it is written then, not lost.
TEST_F(SettingsFileTest, AChangeStillWaitingIsWrittenWhenTheObjectGoes)
{
    orbel::settings::get()->setValue("favourites", "U:Bass");
    auto otherModule = std::make_unique<orbel::settings::FileLock>(lockFile());
    ASSERT_TRUE(otherModule->isLocked());

    marqen::setFavourite("U:Drums", true);
    EXPECT_EQ(valueOnDisk("favourites"), "U:Bass") << "written without the lock";

    otherModule.reset();
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_EQ(valueOnDisk("favourites"), "U:Bass\nU:Drums");
}

// Files that the framework's properties file wrote read back to the same values, and this program writes
// the same bytes for them.
TEST_F(SettingsFileTest, ReadsAndWritesTheFrameworksFormatByteForByte)
{
    const std::pair<const char*, const char*> values[] = {
        {"favourites", "U:Bass\nF:Bus Glue"},
        {"tooltips", "0"},
        {"lastUpdateCheck", "1700000000000"},
        {"updateUrl", "https://example.com/solk/update.json?a=1&b=<2>"},
        {"hiddenPresets", "caf\xc3\xa9 \xe2\x98\x85 \"quoted\" 'single'\ttab"},
        {"criticalShown_1.2.0", "1"},
        {"futureXml", "<note kind=\"x\"><line>a &amp; b</line><empty/></note>"},
        {"futureSpacedXml", "  <a b=\"1\"/>"},
        {"empty", ""},
        {"windowsPath", "C:\\Presets\\x1b\\\\"},
        {"textBeforeAnElement", "<a>t<b/>u</a>"},
        {"escaped", "<VALUE escaped=\"val\"/>"},
    };

    const auto framework = home.path().getChildFile("framework.xml");
    {
        juce::PropertiesFile written(framework, orbel::settings::options());
        for (const auto& [key, value] : values)
            written.setValue(key, juce::String::fromUTF8(value));
    }
    const auto file = orbel::settings::settingsFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(framework.copyFileTo(file));

    auto* settings = orbel::settings::get();
    juce::PropertiesFile frameworkRead(framework, orbel::settings::options());
    EXPECT_EQ(settings->getAllProperties(), frameworkRead.getAllProperties());
    EXPECT_EQ(settings->getAllProperties().size(), (int)std::size(values));

    settings->setValue("showHiddenPresets", true);
    frameworkRead.setValue("showHiddenPresets", true);
    juce::MemoryBlock ours, theirs;
    ASSERT_TRUE(file.loadFileAsData(ours));
    ASSERT_TRUE(framework.loadFileAsData(theirs));
    EXPECT_EQ(ours.toString(), theirs.toString());
    EXPECT_TRUE(ours == theirs);
}

// A settings file is outside text: nothing in it may make its reading recurse per nested element. Each
// hostile file is refused whole at load, the program goes on with no keys, and the file is kept aside at the
// first change.
TEST_F(SettingsFileTest, HostileFilesAreRefusedAtLoadAndKeptAside)
{
    std::vector<std::unique_ptr<TemporaryHome>> rowHomes; // each row in a home of its own
    for (const auto& row : hostilexml::hostileXmlTexts("PROPERTIES", orbel::settings::maxSettingsFileBytes))
    {
        rowHomes.push_back(std::make_unique<TemporaryHome>());
        const auto file = orbel::settings::settingsFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithData(row.text.data(), row.text.size())) << row.what;

        auto* settings = orbel::settings::get();
        EXPECT_EQ(settings->getAllProperties().size(), 0) << row.what;
        EXPECT_TRUE(settings->getBoolValue("checkForUpdates", true)) << row.what;

        settings->setValue("tooltips", false);
        juce::MemoryBlock kept;
        EXPECT_TRUE(file.getSiblingFile("settings.xml.damaged").loadFileAsData(kept)) << row.what;
        EXPECT_TRUE(kept == juce::MemoryBlock(row.text.data(), row.text.size())) << row.what;
        EXPECT_EQ(valueOnDisk("tooltips"), "0") << row.what;
        EXPECT_EQ(loggedLines("Settings file unreadable: " + file.getFullPathName()).size(), 1) << row.what;
    }
    while (!rowHomes.empty())
        rowHomes.pop_back();
}

// A value is written as the element it spells when it is XML; one that nests deeper than a settings file
// may is written as plain text, and reads back unchanged.
TEST_F(SettingsFileTest, AValueSpellingDeeplyNestedXmlIsWrittenAsText)
{
    const auto deep = hostilexml::repeated("<a>", 100000); // written as "&lt;a&gt;", under the size cap
    const auto value = juce::String::fromUTF8(deep.data(), (int)deep.size());
    {
        juce::XmlElement document("PROPERTIES");
        auto* entry = document.createNewChildElement("VALUE");
        entry->setAttribute("name", "futureKey");
        entry->setAttribute("val", value);
        const auto file = orbel::settings::settingsFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(document.writeTo(file));
    }

    auto* settings = orbel::settings::get();
    ASSERT_EQ(settings->getValue("futureKey"), value);
    settings->setValue("tooltips", false);

    EXPECT_EQ(valueOnDisk("tooltips"), "0");
    EXPECT_EQ(valueOnDisk("futureKey"), value);
    auto second = openSecondWriter();
    EXPECT_EQ(second->getValue("futureKey"), value);
}

// Every byte but zero, alone and inside text, in a key and in a value: the file holds each as it is or with
// an escape, and reads back to the same bytes.
TEST_F(SettingsFileTest, EveryByteOfAKeyOrValueReadsBack)
{
    juce::StringPairArray values(false);
    for (int byte = 1; byte < 256; ++byte)
    {
        const char alone[] = {(char)byte, 0}, inside[] = {'a', (char)byte, '\\', 'x', '4', '1', 0};
        values.set("alone" + juce::String(byte), juce::String::fromUTF8(alone, 1));
        values.set("inside" + juce::String(byte), juce::String::fromUTF8(inside, 6));
        values.set(juce::String::fromUTF8(inside, 6), juce::String(byte));
    }
    for (const char* sequence :
         {"\xef\xbf\xbe", "\xef\xbf\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80",
          "\xf8\x88\x80\x80\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xc2", "\xe2\x82", "\xf0\x9f\x8e"})
        values.set("sequence" + juce::String::toHexString(sequence, (int)std::strlen(sequence), 0),
                   juce::String::fromUTF8(sequence, (int)std::strlen(sequence)));

    const auto written = orbel::settings::settingsFileBytes(values);
    ASSERT_TRUE(written.refusal.isEmpty()) << written.refusal;
    const auto file = orbel::settings::settingsFile();
    ASSERT_TRUE(orbel::settings::replaceSettingsFile(file, written.bytes));
    const auto read = orbel::settings::readSettingsFile(file);
    ASSERT_EQ(read.state, orbel::settings::SettingsOnDisk::State::read) << read.refusal;
    ASSERT_EQ(read.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
    {
        const auto key = values.getAllKeys()[i];
        EXPECT_STREQ(read.values.getAllKeys()[i].toRawUTF8(), key.toRawUTF8()) << i;
        EXPECT_STREQ(read.values.getAllValues()[i].toRawUTF8(), values.getAllValues()[i].toRawUTF8()) << key;
    }
}

namespace
{
// How many descriptors of this process are open on the file: a thread that waits for the lock has it open.
int descriptorsOpenOn(const juce::File& file)
{
    int count = 0;
    for (const auto& descriptor :
         juce::File("/proc/self/fd").findChildFiles(juce::File::findFilesAndDirectories, false))
        count += descriptor.getLinkedTarget() == file ? 1 : 0;
    return count;
}
} // namespace

// The update job changes a setting while another module holds the lock: its change waits for the lock, and
// the message thread's readers do not wait behind it. The change is shown at once and written by the job
// itself once the lock is free.
TEST_F(SettingsFileTest, AChangeWaitingForTheLockKeepsNoReaderWaiting)
{
    orbel::settings::get()->setValue("tooltips", false);
    auto otherModule = std::make_unique<orbel::settings::FileLock>(lockFile());
    ASSERT_TRUE(otherModule->isLocked());

    std::thread updateJob([] { orbel::settings::get()->setValue("lastUpdateCheck", "1700000000000"); });
    bool jobWaits = false;
    for (int turn = 0; turn < 100000 && !jobWaits; ++turn)
    {
        jobWaits = descriptorsOpenOn(lockFile()) == 2;
        std::this_thread::yield();
    }
    ASSERT_TRUE(jobWaits) << "the job's change waits for the lock";

    EXPECT_FALSE(orbel::settings::get()->getBoolValue("tooltips", true));
    EXPECT_EQ(orbel::settings::get()->getValue("lastUpdateCheck"), "1700000000000") << "shown at once";
    EXPECT_EQ(descriptorsOpenOn(lockFile()), 2) << "read while the job still waits for the lock";

    otherModule.reset();
    updateJob.join();
    EXPECT_EQ(valueOnDisk("lastUpdateCheck"), "1700000000000") << "written by the job";
}

// A file that cannot be written (here a folder in its place; a read-only folder or a full disk alike): the
// changes are shown and wait as one change per key, so the work of a change is not done again by every later
// one; the failure is logged once; and the next write after the cause is gone writes them all.
TEST_F(SettingsFileTest, ChangesThatCannotBeWrittenWaitAsOneChangePerKey)
{
    auto* settings = orbel::settings::get();
    settings->setValue("tooltips", false);
    const auto file = orbel::settings::settingsFile();
    const auto lastWritten = file.loadFileAsString();
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());

    auto runs = std::make_shared<int>(0);
    marqen::setFavourite("U:Bass", true);
    orbel::settings::update(
        [runs](juce::PropertiesFile& values)
        {
            ++*runs;
            values.setValue("hiddenPresets", "Kick Glow");
        });
    const auto changeLots = [&](int from, int to)
    {
        for (int i = from; i < to; ++i)
            settings->setValue("lastUpdateCheck" + juce::String(i % 3), i);
    };
    changeLots(0, 100);
    const int runsAfterAHundredChanges = *runs;
    changeLots(100, 1000);
    EXPECT_EQ(*runs, runsAfterAHundredChanges) << "later changes did not run it again";
    EXPECT_EQ(settings->getValue("lastUpdateCheck0"), "999");
    EXPECT_EQ(settings->getValue("hiddenPresets"), "Kick Glow");

    const auto logged = loggedLines("Settings file not written: ");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Settings file not written: " + file.getFullPathName())) << logged[0];

    ASSERT_TRUE(file.deleteRecursively());
    ASSERT_TRUE(file.replaceWithText(lastWritten)); // the disk takes writes again
    settings->setValue("checkForUpdates", false);
    EXPECT_EQ(valueOnDisk("tooltips"), "0");
    EXPECT_EQ(valueOnDisk("favourites"), "U:Bass");
    EXPECT_EQ(valueOnDisk("hiddenPresets"), "Kick Glow");
    EXPECT_EQ(valueOnDisk("lastUpdateCheck0"), "999");
    EXPECT_EQ(valueOnDisk("lastUpdateCheck1"), "997");
    EXPECT_EQ(valueOnDisk("lastUpdateCheck2"), "998");
    EXPECT_EQ(valueOnDisk("checkForUpdates"), "0");
    EXPECT_EQ(loggedLines("Settings file not written: ").size(), 1);
}

namespace
{
// What the program may meet where a file should be. A device needs the right to make one (CAP_MKNOD).
enum class NoFile
{
    folder,
    fifo,
    socket,
    characterDevice,
    blockDevice
};

bool makeNoFile(const juce::File& path, NoFile what)
{
    const auto name = path.getFullPathName().toStdString();
    switch (what)
    {
    case NoFile::folder:
        return ::mkdir(name.c_str(), 0755) == 0;
    case NoFile::fifo:
        return ::mkfifo(name.c_str(), 0600) == 0;
    case NoFile::socket:
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= sizeof(address.sun_path))
            return false;
        std::strcpy(address.sun_path, name.c_str());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = listener >= 0 && ::bind(listener, (sockaddr*)&address, sizeof(address)) == 0;
        ::close(listener);
        return bound;
    }
    case NoFile::characterDevice:
        return ::mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case NoFile::blockDevice:
        return ::mknod(name.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
    }
    return false;
}

// The type bits of what is at path itself, links not followed; 0 when nothing is there.
mode_t typeAt(const juce::File& path)
{
    struct stat info;
    return ::lstat(path.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
} // namespace

// Something that is no file where the settings file or its lock should be: nothing replaces or opens it, each
// change says why, naming it and what it is, the log says so once, and once it is gone the changes that
// waited are written.
TEST_F(SettingsFileTest, NoFileInThePlaceOfTheFileOrItsLockIsReplacedAndTheReasonNamesIt)
{
    const struct
    {
        const char* name;
        NoFile what;
        const char* words;
    } rows[] = {
        {"settings.xml", NoFile::folder, "a folder"},
        {"settings.xml", NoFile::fifo, "a FIFO"},
        {"settings.xml", NoFile::socket, "a socket"},
        {"settings.xml", NoFile::characterDevice, "a device"},
        {"settings.xml", NoFile::blockDevice, "a device"},
        {"settings.lock", NoFile::folder, "a folder"},
        {"settings.lock", NoFile::fifo, "a FIFO"},
        {"settings.lock", NoFile::socket, "a socket"},
        {"settings.lock", NoFile::characterDevice, "a device"},
        {"settings.lock", NoFile::blockDevice, "a device"},
    };

    std::vector<std::unique_ptr<TemporaryHome>> rowHomes; // each row in a home of its own
    for (const auto& row : rows)
    {
        const auto what = juce::String(row.words) + " at " + row.name;
        rowHomes.push_back(std::make_unique<TemporaryHome>());
        const auto file = orbel::settings::settingsFile();
        const auto inTheWay = file.getSiblingFile(row.name);
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        if (!makeNoFile(inTheWay, row.what))
        {
            const bool device = row.what == NoFile::characterDevice || row.what == NoFile::blockDevice;
            if (device && errno == EPERM)
                std::cout << "Skipped " << what << ": this user may not make a device\n";
            else
                ADD_FAILURE() << what << " cannot be made here: " << std::strerror(errno);
            continue;
        }
        const auto type = typeAt(inTheWay);

        auto* settings = orbel::settings::get();
        settings->setValue("tooltips", false);
        const auto written = marqen::setFavourite("F:Bus Glue", true);

        const auto reason = "\"" + inTheWay.getFullPathName() + "\" is " + row.words + ", not a file";
        EXPECT_FALSE(written) << what;
        EXPECT_EQ(orbel::describe(written, "the settings folder"), reason) << what;
        const auto logged = loggedLines("Settings file not written: ");
        EXPECT_EQ(logged.size(), 1) << what;
        EXPECT_EQ(logged[0], "Settings file not written: " + file.getFullPathName() + " (" + reason +
                                 "); changes wait for the next write");
        EXPECT_EQ(typeAt(inTheWay), type) << what << " is still there";
        EXPECT_FALSE(settings->getBoolValue("tooltips", true)) << what << ": shown meanwhile";
        EXPECT_EQ(settings->getValue("favourites"), "F:Bus Glue") << what;

        ASSERT_EQ(::remove(inTheWay.getFullPathName().toRawUTF8()), 0) << what;
        settings->setValue("checkForUpdates", false);
        EXPECT_EQ(valueOnDisk("tooltips"), "0") << what;
        EXPECT_EQ(valueOnDisk("favourites"), "F:Bus Glue") << what;
        EXPECT_EQ(valueOnDisk("checkForUpdates"), "0") << what;
    }
    while (!rowHomes.empty())
        rowHomes.pop_back();
}

namespace
{
constexpr uid_t nobody = 65534;

// The user of the program for the time of a step. Root reads every file, so a run as root acts as the user
// "nobody" meanwhile, whom the test makes the settings folder's owner.
class AsTheUser
{
  public:
    AsTheUser()
    {
        if (asRoot)
        {
            EXPECT_EQ(::seteuid(nobody), 0);
        }
    }
    ~AsTheUser()
    {
        if (asRoot)
        {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsTheUser(const AsTheUser&) = delete;
    AsTheUser& operator=(const AsTheUser&) = delete;

    static uid_t id() { return ::geteuid() == 0 ? nobody : ::geteuid(); }

  private:
    const bool asRoot = ::geteuid() == 0;
};

struct FileState
{
    juce::MemoryBlock bytes;
    uid_t owner = 0;
    mode_t mode = 0;
    bool operator==(const FileState& other) const
    {
        return bytes == other.bytes && owner == other.owner && mode == other.mode;
    }
};

FileState stateOf(const juce::File& file)
{
    FileState state;
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) == 0)
    {
        state.owner = info.st_uid;
        state.mode = info.st_mode;
    }
    file.loadFileAsData(state.bytes); // as root, or as its owner with a mode that lets it be read
    return state;
}
} // namespace

// A settings file the user may not read holds settings that are unknown, not damaged: it is neither moved
// aside nor written over, not even once it could be read again, the program runs on its defaults with the
// user's changes in memory, and the log and each change that cannot be written say why.
TEST_F(SettingsFileTest, AFileTheUserCannotReadIsLeftAsItIsAndNothingIsWrittenOverIt)
{
    const bool asRoot = ::geteuid() == 0;
    const struct
    {
        const char* what;
        uid_t owner;
        mode_t mode;
    } rows[] = {
        {"the user's own file, mode 000", AsTheUser::id(), 0},
        {"another user's file, mode 600", asRoot ? 0 : AsTheUser::id(), 0600},
    };

    std::vector<std::unique_ptr<TemporaryHome>> rowHomes; // each row in a home of its own
    for (const auto& row : rows)
    {
        if (row.owner == AsTheUser::id() && row.mode != 0)
        {
            std::cout << "Skipped \"" << row.what << "\": only root can give a file to another user\n";
            continue;
        }
        rowHomes.push_back(std::make_unique<TemporaryHome>());
        const auto file = orbel::settings::settingsFile();
        const auto folder = file.getParentDirectory();
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                         "  <VALUE name=\"favourites\" val=\"U:Bass\"/>\n"
                                         "  <VALUE name=\"tooltips\" val=\"0\"/>\n</PROPERTIES>\n"));
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), AsTheUser::id(), (gid_t)-1), 0);
        ASSERT_EQ(::chown(file.getFullPathName().toRawUTF8(), row.owner, (gid_t)-1), 0);
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), row.mode), 0);
        const auto before = stateOf(file);
        const auto reason = "\"" + file.getFullPathName() + "\" cannot be read (no permission)";

        {
            const AsTheUser user;
            auto* settings = orbel::settings::get();
            EXPECT_FALSE(settings->containsKey("favourites")) << row.what;
            EXPECT_TRUE(settings->getBoolValue("tooltips", true)) << row.what << ": the default";

            settings->setValue("checkForUpdates", false);
            const auto first = marqen::setFavourite("F:Bus Glue", true);
            EXPECT_FALSE(first) << row.what;
            EXPECT_EQ(orbel::describe(first, "the settings folder"), reason) << row.what;
            const auto second = marqen::setFavourite("F:Drum Punch", true);
            EXPECT_EQ(orbel::describe(second, "the settings folder"), reason) << row.what;
            EXPECT_EQ(marqen::readFavourites(), juce::StringArray({"F:Bus Glue", "F:Drum Punch"}))
                << row.what;
            EXPECT_FALSE(settings->getBoolValue("checkForUpdates", true)) << row.what;
        }
        // Later in the same run, by a user who can read it (root, or the file given read permission).
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0644), 0);
        orbel::settings::get()->setValue("hiddenPresets", "Kick Glow");
        juce::DeletedAtShutdown::deleteAll(); // the host quits: nothing waits to be written
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), row.mode), 0);

        EXPECT_TRUE(stateOf(file) == before) << row.what << ": the file changed";
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "settings*.xml*"), 1)
            << row.what << ": no damaged copy and no temporary file beside it";
        EXPECT_FALSE(file.getSiblingFile("settings.xml.damaged").exists()) << row.what;
        const auto logged = loggedLines("Settings file ");
        ASSERT_EQ(logged.size(), 1) << row.what << ": " << logged.joinIntoString(" / ");
        EXPECT_EQ(logged[0], "Settings file not read: " + reason +
                                 "; it is left as it is, and the settings live in memory only until the "
                                 "host quits");
    }
    while (!rowHomes.empty())
        rowHomes.pop_back();
}

// A write cut short leaves the framework's temporary file beside the settings; the next module to open the
// settings removes those older than a minute, and nothing else.
TEST_F(SettingsFileTest, StaleTemporaryFilesOfTheSettingsAreRemovedWhenOpened)
{
    const auto folder = orbel::settings::defaultFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto twoMinutesAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(2);
    const struct
    {
        const char* name;
        bool old, removed;
    } files[] = {
        {"settings_temp1a2b3c4d.xml", true, true},  {"settings_tempffffffff2.xml", true, true},
        {"settings_temp7f.xml", false, false},      {"settings_tempnothex.xml", true, false},
        {"settings_temp1a2b.xml.bak", true, false}, {"settings_temp.xml", true, false},
        {"other_temp1a2b3c4d.xml", true, false},    {"Settings_temp1a2b3c4d.xml", true, false},
        {"settings.xml.damaged", true, false},
    };
    for (const auto& f : files)
    {
        const auto file = folder.getChildFile(f.name);
        ASSERT_TRUE(file.replaceWithText("<PROPERTIES/>"));
        if (f.old)
        {
            ASSERT_TRUE(file.setLastModificationTime(twoMinutesAgo));
        }
    }

    // Anyone can put a name that is not UTF-8 there; the framework's folder reading writes past a buffer
    // for it. Removed by hand below: the temporary home is deleted with the framework's folder reading.
    const auto notUtf8 = folder.getFullPathName().toStdString() + "/\x80" + std::string(60, 'x') + ".xml";
    std::ofstream(notUtf8) << "<PROPERTIES/>";

    juce::DeletedAtShutdown::deleteAll(); // as when the last module of a host shut down
    orbel::settings::get();
    for (const auto& f : files)
        EXPECT_EQ(folder.getChildFile(f.name).exists(), !f.removed) << f.name;
    EXPECT_EQ(std::remove(notUtf8.c_str()), 0);
}

// A value that another build stored as an element reads as the same text before and after a change of
// another key, whatever the element holds.
TEST_F(SettingsFileTest, AValueHeldAsAnElementReadsTheSameAfterAWrite)
{
    const std::pair<const char*, const char*> elements[] = {
        {"<a>1&#13;2</a>", "<a>1\r2</a>"},
        {"<a>t<b><c/></b></a>", "<a>t<b><c/></b></a>"},
        {"<a>\n  t <b>\n <c/> </b>\n</a>", "<a>\n  t <b><c/></b></a>"},
        {"<a>caf&#233;</a>", "<a>caf&#233;</a>"},
        {"<a><![CDATA[x]]>y</a>", "<a>xy</a>"},
    };
    const auto file = orbel::settings::settingsFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    for (const auto& [element, text] : elements)
    {
        ASSERT_TRUE(file.replaceWithText(juce::String("<PROPERTIES><VALUE name=\"x\">") + element +
                                         "</VALUE></PROPERTIES>"));
        auto* settings = orbel::settings::get();
        EXPECT_EQ(settings->getValue("x"), text) << element;

        settings->setValue("tooltips", !settings->getBoolValue("tooltips", true));
        EXPECT_EQ(openSecondWriter()->getValue("x"), text) << element;
    }
}

// The lock file is never opened through a link (another user's link could make the program create or lock a
// file of its choosing), and a lock file that the user may not open is named as the cause, not the settings
// folder, which is writable. The favourites' alert and the log say so; nothing is made at a link's target;
// once the cause is gone the next change writes what waited.
TEST_F(SettingsFileTest, ALinkOrAnUnopenableFileAtTheLockIsNamedAndNeverOpened)
{
    const bool asRoot = ::geteuid() == 0;
    enum class AtTheLock
    {
        danglingLink,
        linkToAFile,
        noPermission
    };
    const struct
    {
        const char* what;
        AtTheLock at;
        const char* why;
    } rows[] = {
        {"a link to nothing", AtTheLock::danglingLink, "is a link, not a file"},
        {"a link to a file", AtTheLock::linkToAFile, "is a link, not a file"},
        {"a file the user may not open", AtTheLock::noPermission, "cannot be opened (no permission)"},
    };

    SolkProcessor processor;
    std::vector<std::unique_ptr<TemporaryHome>> rowHomes; // each row in a home of its own
    for (const auto& row : rows)
    {
        rowHomes.push_back(std::make_unique<TemporaryHome>());
        const auto folder = orbel::settings::defaultFolder();
        const auto lock = folder.getChildFile("settings.lock");
        const auto target = rowHomes.back()->path().getChildFile("elsewhere/target");
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(target.getParentDirectory().createDirectory());
        switch (row.at)
        {
        case AtTheLock::linkToAFile:
            ASSERT_TRUE(target.replaceWithText("kept"));
            [[fallthrough]];
        case AtTheLock::danglingLink:
            ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), lock.getFullPathName().toRawUTF8()), 0);
            break;
        case AtTheLock::noPermission:
            ASSERT_TRUE(lock.replaceWithText(""));
            ASSERT_EQ(::chmod(lock.getFullPathName().toRawUTF8(), asRoot ? 0600 : 0), 0);
            // Root opens every file: the user is "nobody" then, and owns the settings folder.
            ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), AsTheUser::id(), (gid_t)-1), 0);
            break;
        }
        const auto targetBefore = target.existsAsFile() ? target.loadFileAsString() : juce::String("<none>");

        juce::StringArray told;
        auto callbacks =
            marqen::ui::presetCallbacks(processor, [&](const juce::String& text) { told.add(text); });
        {
            const std::unique_ptr<AsTheUser> user(row.at == AtTheLock::noPermission ? new AsTheUser
                                                                                    : nullptr);
            orbel::settings::get()->setValue("tooltips", false);
            callbacks.setFavourite("U:Glue", true);
        }

        const auto reason = "\"" + lock.getFullPathName() + "\" " + row.why;
        EXPECT_EQ(told.joinIntoString(" / "), "The favourites could not be saved: " + reason +
                                                  ". The change is kept while the host runs.")
            << row.what;
        const auto logged = loggedLines("Settings file not written: ");
        EXPECT_EQ(logged.joinIntoString(" / "),
                  "Settings file not written: " + orbel::settings::settingsFile().getFullPathName() + " (" +
                      reason + "); changes wait for the next write")
            << row.what;
        EXPECT_EQ(target.existsAsFile() ? target.loadFileAsString() : juce::String("<none>"), targetBefore)
            << row.what << ": the link's target";
        EXPECT_EQ((mode_t)(row.at == AtTheLock::noPermission ? S_IFREG : S_IFLNK), typeAt(lock)) << row.what;
        EXPECT_EQ(valueOnDisk("favourites"), "<no file>") << row.what;

        ASSERT_TRUE(lock.deleteFile()) << row.what;
        orbel::settings::get()->setValue("checkForUpdates", false);
        EXPECT_EQ(valueOnDisk("tooltips"), "0") << row.what;
        EXPECT_EQ(valueOnDisk("favourites"), "U:Glue") << row.what;
    }
    while (!rowHomes.empty())
        rowHomes.pop_back();
}
