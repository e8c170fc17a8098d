// Everything the editor and the kit open on the desktop, through the real components, with a recording
// xdg-open first on PATH and a home folder whose name a shell would act on: the menu's folders and manual,
// the about card's keys, the update alert's download and the browser's "Show in folder".
#include "editor/AboutData.h"
#include "editor/PresetListModel.h"
#include "processor/PresetStore.h"
#include "services/Log.h"
#include "uikit/AboutCard.h"
#include "uikit/AlertDialogs.h"

#include "support/ButtonClick.h"
#include "unit/EditorMenuSupport.h"
#include "unit/FakeOpener.h"

#include <signal.h>
#include <sys/stat.h>

using namespace menutest;

namespace
{
// The page every fallback opens when the manual cannot be opened.
const char* const manualPage = "https://www.orbeldsp.com/solk/manual";

// HOME points at the given folder while the object lives.
struct ScopedHome
{
    // Creates the folder before pointing HOME at it; the destructor restores the earlier value.
    explicit ScopedHome(const juce::File& home) : folder(home), previous(std::getenv("HOME"))
    {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv("HOME", previous.toRawUTF8(), 1); }

    const juce::File folder;
    const juce::String previous;
};

// Members are built in order: the opener, the temporary home, then the hostile home inside it,
// then the processor. So the processor and any editor see the hostile HOME, and HOME is restored
// only after they are destroyed.
class DesktopLaunches : public testing::Test
{
  protected:
    DesktopLaunches()
    {
        // Both are turned off before any editor opens, so no update check or quick start adds
        // launches or alerts.
        orbel::settings::get()->setValue("checkForUpdates", false);
        orbel::settings::get()->setValue("quickStartAtStartup", false);
    }

    ~DesktopLaunches() override
    {
        // Alerts and the editor go first; the last pump then delivers what they left queued while
        // the processor still exists.
        closeAllAlerts();
        editor.reset();
        pump();
    }

    // Text that a shell would act on: each command touches a file of the test's own.
    juce::String hostileText() const
    {
        // The same shell text as the launcher test, without the ; command.
        return " sp ace \"dq\" 'sq' $(touch${IFS}" + touched("dollar").getFullPathName() + ") `touch${IFS}" +
               touched("backtick").getFullPathName() + "`\nnew line";
    }

    juce::File touched(const char* name) const
    {
        return opener.scratch().getChildFile(juce::String("touched-") + name);
    }

    void expectNothingRun() const
    {
        for (const char* name : {"dollar", "backtick", "run"})
            EXPECT_FALSE(touched(name).exists()) << name;
    }

    juce::File documentsManual() const { return marqen::ui::manualLocations()[0]; }

    SolkEditor& openEditor()
    {
        editor = std::make_unique<SolkEditor>(processor);
        return *editor;
    }

    // The only call so far, once it has arrived.
    juce::StringArray onlyCall() const
    {
        // An empty array if no call arrives, so the comparison fails instead of reading a list
        // that is not there.
        if (!opener.waitForCalls(1))
            return {};
        const auto lists = opener.argumentLists();
        EXPECT_EQ(lists.size(), 1u);
        return lists.front();
    }

    FakeOpener opener;
    TemporaryHome home;
    ScopedHome hostileHome{home.path().getChildFile("user" + hostileText())};
    SolkProcessor processor;
    std::unique_ptr<SolkEditor> editor;
};

orbel::AboutInfo bareInfo()
{
    orbel::AboutInfo info;
    info.productName = "SOLK";
    info.version = "1.0.1";
    return info;
}
} // namespace

TEST_F(DesktopLaunches, MenuFoldersOpenAsTheyAre)
{
    for (const auto& [row, folder] :
         {std::pair<juce::String, juce::File>{"Open presets folder", marqen::presetsFolder()},
          std::pair<juce::String, juce::File>{"Open log folder", orbel::logsFolder()}})
    {
        SCOPED_TRACE(row);
        // The folder must sit under the hostile home so its path carries the hostile text.
        ASSERT_TRUE(folder.isAChildOf(hostileHome.folder));
        const auto before = opener.calls().size();
        // Each row gets a new editor, which replaces the one from the row before.
        choose(openEditor().buildMainMenu(), row);
        ASSERT_TRUE(opener.waitForCalls(before + 1));
        EXPECT_EQ(opener.argumentLists().back(), juce::StringArray{folder.getFullPathName()});
    }
    expectNothingRun();
}

TEST_F(DesktopLaunches, ShowInFolderOpensThePresetsFolder)
{
    // A preset name with shell syntax, saved first so that "Show in folder" has something to show.
    ASSERT_EQ(processor.platform.saveUserPreset("Glue $(x) `y`", {}, false), marqen::presetSaved);
    auto callbacks = marqen::ui::presetCallbacks(processor);
    orbel::PresetBrowserItem item;
    item.name = "Glue $(x) `y`";
    callbacks.showInFolder(item);
    EXPECT_EQ(onlyCall(), juce::StringArray{marqen::presetsFolder().getFullPathName()});
    expectNothingRun();
}

TEST_F(DesktopLaunches, TheManualOpensOrFallsBackToThePage)
{
    struct Case
    {
        const char* what;
        bool placeManual;
        bool executable;
        bool openerFailsForPdf;
        std::vector<bool> expectManualThenPage; // per call: true for the manual, false for the page
    };
    const Case cases[] = {
        {"no manual: the page", false, false, false, {false}},
        {"a manual: opened, not run", true, true, false, {true}},
        {"the viewer fails: then the page", true, false, true, {true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeOpener fresh;
        // Deleted first so a manual placed by an earlier case cannot carry over.
        documentsManual().deleteFile();
        if (c.placeManual)
        {
            ASSERT_TRUE(documentsManual().getParentDirectory().createDirectory().wasOk());
            // The manual is a script that would touch touched-run, so opening it must never run
            // it, executable or not.
            ASSERT_TRUE(documentsManual().replaceWithText(
                "#!/bin/sh\ntouch '" + touched("run").getFullPathName() + "'\n", false, false, "\n"));
            ASSERT_TRUE(documentsManual().setExecutePermission(c.executable));
        }
        if (c.openerFailsForPdf)
            fresh.failFrom(true);

        choose(openEditor().buildMainMenu(), "User manual");
        ASSERT_TRUE(fresh.waitForCalls(c.expectManualThenPage.size()));
        // After the expected calls, a further pause lets an unwanted extra call, such as a page
        // after a working manual, reach the list.
        pump(100);
        std::vector<juce::StringArray> expected;
        for (const bool manual : c.expectManualThenPage)
            expected.push_back({manual ? documentsManual().getFullPathName() : juce::String(manualPage)});
        EXPECT_EQ(fresh.argumentLists(), expected);
    }
    expectNothingRun();
}

// Hosts that collect their children's status themselves leave the opener's status to nobody: the manual
// opened all the same, and the web page must not follow it.
TEST_F(DesktopLaunches, TheManualOpensOnceWhenTheHostReapsItsChildren)
{
    ASSERT_TRUE(documentsManual().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(documentsManual().replaceWithText("%PDF-1.4\n", false, false, "\n"));
    for (const auto& c : hostsThatReapTheirChildren)
    {
        SCOPED_TRACE(c.what);
        FakeOpener fresh;
        HostChildHandling host(c.handler);
        choose(openEditor().buildMainMenu(), "User manual");
        ASSERT_TRUE(fresh.waitForCalls(1));
        const int child = fresh.calls().front().pid;
        // kill with signal 0 fails once the pid is gone, meaning the host collected the child.
        ASSERT_TRUE(FakeOpener::pumpUntil([child] { return kill(child, 0) != 0; })) << "the host reaped it";
        // Waits long enough for the launcher's answer and any fallback it would start; none may
        // follow.
        pump(500); // time enough for the reaper's answer and any fallback it would start
        EXPECT_EQ(fresh.argumentLists(),
                  std::vector<juce::StringArray>{{documentsManual().getFullPathName()}});
    }
}

TEST_F(DesktopLaunches, AManualThatIsNoRegularFileFallsBackToThePage)
{
    ASSERT_TRUE(documentsManual().getParentDirectory().createDirectory().wasOk());
    // A FIFO in the manual's place: the file exists, but it is no regular file.
    ASSERT_EQ(mkfifo(documentsManual().getFullPathName().toRawUTF8(), 0600), 0);
    marqen::ui::openManual();
    EXPECT_EQ(onlyCall(), juce::StringArray{manualPage});
}

TEST_F(DesktopLaunches, AboutCardKeysOpenTheirAddresses)
{
    auto info = bareInfo();
    info.websiteUrl = "https://example.invalid/site" + hostileText();
    info.manualUrl = "https://example.invalid/manual" + hostileText();
    orbel::AboutCard card(info);

    clickAndDeliver(card.websiteKey);
    ASSERT_TRUE(opener.waitForCalls(1));
    clickAndDeliver(card.manualKey);
    ASSERT_TRUE(opener.waitForCalls(2));
    // Both addresses arrive whole, in click order.
    EXPECT_EQ(opener.argumentLists(), (std::vector<juce::StringArray>{{info.websiteUrl}, {info.manualUrl}}));
    expectNothingRun();
}

TEST_F(DesktopLaunches, AboutCardRefusesAnInsecureAddress)
{
    auto info = bareInfo();
    info.websiteUrl = "http://example.invalid/";
    orbel::AboutCard card(info);
    clickAndDeliver(card.websiteKey);
    // Gives a refused launch time to show up, if one were made, before checking that none was.
    pump(300);
    EXPECT_TRUE(opener.calls().empty());
}

TEST_F(DesktopLaunches, UpdateDownloadOpensTheLinkAsItIs)
{
    orbel::online::UpdateInfo update;
    update.latest = "1.2.0";
    update.downloadUrl = "https://example.invalid/solk" + hostileText() + ".tar.gz";
    orbel::showUpdateAlert(nullptr, nullptr, update);
    answerNewestAlert("DOWNLOAD");
    // The download address, with its hostile text, arrives as one argument.
    EXPECT_EQ(onlyCall(), juce::StringArray{update.downloadUrl});
    expectNothingRun();
}
