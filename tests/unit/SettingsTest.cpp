#include "services/Settings.h"
#include "services/SettingsFile.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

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
