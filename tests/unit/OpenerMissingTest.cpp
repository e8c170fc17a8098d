// Without the desktop's opener (no xdg-open on PATH), or with one that reports a failure, each way the
// editor opens a folder or the manual tells the user, in an alert, the path or address to open by hand, and
// the log says why.
#include "editor/PresetBrowser.h"
#include "processor/PresetStore.h"
#include "services/Log.h"
#include "unit/EditorMenuSupport.h"
#include "unit/FakeOpener.h"

#include <cstdlib>

using namespace menutest;

namespace
{
const juce::String manualPage = "https://www.orbeldsp.com/solk/manual";

// PATH is a fresh empty folder while the object lives: no program can be found on it.
class PathWithoutPrograms
{
  public:
    PathWithoutPrograms() : previous(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        folder.createDirectory();
        setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~PathWithoutPrograms()
    {
        setenv("PATH", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

  private:
    const juce::String previous;
    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("empty-path", "");
};

struct OpenerCase
{
    const char* row;
    std::function<juce::String()> target;
    juce::String what;
};

const OpenerCase openers[] = {
    {"Open presets folder", [] { return marqen::presetsFolder().getFullPathName(); }, "The presets folder"},
    {"Open log folder", [] { return orbel::logsFolder().getFullPathName(); }, "The log folder"},
    {"User manual", [] { return manualPage; }, "The user manual"},
};

juce::String byHandText(const OpenerCase& c)
{
    return utf8("S\xc3\x98LK. ") + c.what +
           " could not be opened: no program opened it (xdg-open is missing or failed). Open it by hand:\n" +
           c.target();
}

bool alertComes()
{
    return FakeOpener::pumpUntil([] { return !openAlerts().isEmpty(); });
}

juce::String logText()
{
    return orbel::logFile().loadFileAsString();
}

struct OpenersNotThere : EditorFixture
{
};
} // namespace

TEST_F(OpenersNotThere, WithoutAnOpenerEachMenuRowTellsWhereToOpenByHand)
{
    const PathWithoutPrograms noOpener;
    for (const auto& c : openers)
    {
        SCOPED_TRACE(c.row);
        choose(editor->buildMainMenu(), c.row);
        ASSERT_TRUE(alertComes()) << "no alert came";
        EXPECT_EQ(newestAlertText(), byHandText(c));
        EXPECT_TRUE(logText().contains("xdg-open could not be started for " + c.target() +
                                       " (No such file or directory)"))
            << logText();
        closeAllAlerts();
    }
}

TEST_F(OpenersNotThere, AnOpenerThatFailsTellsWhereToOpenByHandToo)
{
    FakeOpener opener;
    opener.failFrom(false);
    for (const auto& c : openers)
    {
        SCOPED_TRACE(c.row);
        choose(editor->buildMainMenu(), c.row);
        ASSERT_TRUE(alertComes()) << "no alert came";
        EXPECT_EQ(newestAlertText(), byHandText(c));
        EXPECT_TRUE(logText().contains("xdg-open reported a failure for " + c.target())) << logText();
        closeAllAlerts();
    }
}

TEST_F(OpenersNotThere, ShowInFolderWithoutAnOpenerTellsThePresetsFolder)
{
    ASSERT_EQ(processor.platform.saveUserPreset("Glue", {}, false), marqen::presetSaved);
    const PathWithoutPrograms noOpener;
    editor->showPresetBrowser(true);
    pump(100);
    chooseInRowMenu(*editor, 1, "Glue", "Show in folder");
    ASSERT_TRUE(alertComes()) << "no alert came";
    EXPECT_EQ(newestAlertText(), byHandText(openers[0]));
}
