// A home folder whose name is not UTF-8 ($HOME holds the byte 0x80): the framework's text of it holds U+FFFD
// and names another path, which is not the user's. Nothing is made or written anywhere, the settings live in
// memory, and the user is told why: once on standard error, and in the alert of a save, a favourite and an
// opened folder. Each such home is told of once, whatever homes the process has had before it.
#include "editor/PresetBrowser.h"
#include "processor/PresetStore.h"
#include "services/Log.h"
#include "uikit/PresetMetaPlate.h"
#include "unit/EditorMenuSupport.h"

#include "support/DiskSituations.h"
#include "support/HomeNotUtf8.h"

using namespace menutest;

namespace
{
void expectNothingMadeOrWrittenAndTheUserToldWhy()
{
    const HomeNotUtf8 unnamed;
    ASSERT_FALSE(unnamed.parent.empty());
    const auto before = disksituations::contents(unnamed.parent);
    const auto why = "cannot be named, since the home folder's name (" + juce::String(unnamed.shownHome()) +
                     ") is not UTF-8";
    StandardErrorCapture standardError;
    {
        orbel::settings::get()->setValue("checkForUpdates", false);
        orbel::settings::get()->setValue("quickStartAtStartup", false);
        EXPECT_FALSE(orbel::settings::get()->getBoolValue("checkForUpdates", true)) << "kept in memory";
        SolkProcessor processor;
        SolkEditor editor(processor);
        pump(100);

        auto* plate = saveAsTyped(editor, "Kept");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(newestAlertText(),
                  utf8("S\xc3\x98LK. The preset could not be saved: the presets folder ") + why + ".");
        closeAllAlerts();
        plate->close();
        pump();

        editor.showPresetBrowser(true);
        pump(100);
        chooseInRowMenu(editor, 0, "Bus Glue", "Add to favourites");
        EXPECT_EQ(newestAlertText(),
                  utf8("S\xc3\x98LK. The favourites could not be saved: the settings folder ") + why +
                      ". The change is kept while the host runs.");
        EXPECT_TRUE(marqen::readFavourites().contains("F:Bus Glue")) << "the star is kept in memory";
        closeAllAlerts();
        editor.showPresetBrowser(false);

        choose(editor.buildMainMenu(), "Open presets folder");
        EXPECT_EQ(newestAlertText(),
                  utf8("S\xc3\x98LK. The presets folder could not be opened: it ") + why + ".");
        closeAllAlerts();
    }
    const auto printed = standardError.text();
    EXPECT_EQ(disksituations::differences(before, disksituations::contents(unnamed.parent)), "");

    const std::string notice = "SOLK: the folder of settings, presets and log " + why.toStdString() +
                               ": settings are kept in memory and nothing is written to disk; log lines "
                               "follow here\n";
    EXPECT_EQ(occurrences(printed, notice), 1) << printed;
    // The log writes a backslash as two.
    const auto loggedWhy = why.replace("\\", "\\\\").toStdString();
    EXPECT_NE(printed.find("Preset not saved: \"Kept\" (the presets folder " + loggedWhy + ")"),
              std::string::npos)
        << printed;
}
} // namespace

TEST(UnnamedHome, NothingIsMadeOrWrittenAndTheUserIsToldWhy)
{
    // The second home stands for a test before this one in the same process that had a home of its own.
    for (const auto* home : {"a first home that cannot be named", "a second one in the same process"})
    {
        SCOPED_TRACE(home);
        expectNothingMadeOrWrittenAndTheUserToldWhy();
    }
}
