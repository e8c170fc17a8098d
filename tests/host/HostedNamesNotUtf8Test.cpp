// A font file and a preset file whose names are not UTF-8, with the VST3 module in the framework's hosting:
// the editor's first paint reads every font folder, and "Load preset file..." lists the Presets folder, both
// with the framework's own folder reading. The host_names_memcheck entry runs this under valgrind, which
// fails the run on any read or write past a buffer.
#include "host/HostedEditorWindow.h"
#include "host/HostedPlugin.h"
#include "support/EditorPictures.h"
#include "support/QuietEditorSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const juce::File fontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// "Caf" and a Windows-1252 euro sign, long enough that the framework's old copy of the name wrote past the
// allocation's slack.
std::string nameNotUtf8()
{
    return "Caf\x80" + std::string(80, 'x');
}

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File presetsFolder()
{
    return home().getChildFile(".config/Orbel DSP/SOLK/Presets");
}

// Files that stay only for the test's run: an ASCII-named one beside each of those not UTF-8. They are made
// by their paths' bytes, since a name the framework holds is well-formed UTF-8.
class FilesNamedNotUtf8
{
  public:
    FilesNamedNotUtf8()
    {
        const std::filesystem::path fonts = home().getChildFile(".fonts").getFullPathName().toStdString();
        const std::filesystem::path presets = presetsFolder().getFullPathName().toStdString();
        std::filesystem::create_directories(fonts);
        std::filesystem::create_directories(presets);
        for (const auto& name : {nameNotUtf8() + ".ttf", std::string("Plain.ttf")})
            std::filesystem::copy_file(fontFile.getFullPathName().toStdString(), add(fonts / name),
                                       std::filesystem::copy_options::overwrite_existing);
        for (const auto& name : {nameNotUtf8() + ".solk", std::string("Plain.solk")})
            std::ofstream(add(presets / name)) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                  "<SOLKPRESET mix=\"25.0\" presetName=\"Plain\"/>\n";
    }
    ~FilesNamedNotUtf8()
    {
        std::error_code ignored;
        for (const auto& file : made)
            std::filesystem::remove(file, ignored);
    }

  private:
    const std::filesystem::path& add(const std::filesystem::path& file) { return made.emplace_back(file); }

    std::vector<std::filesystem::path> made;
};

int run(const juce::String& command)
{
    return std::system(command.toRawUTF8());
}

// Pumps the host's messages until the condition holds; under valgrind everything takes many times as long.
template <typename Condition> bool pumpUntil(Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 180000u;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        HostedPlugin::pumpMessages(100);
    }
    return true;
}

bool hasWindowTitled(const juce::String& title, bool onScreenOnly = false)
{
    return run("xdotool search " + juce::String(onScreenOnly ? "--onlyvisible " : "") + "--name '^" + title +
               "$' > /dev/null") == 0;
}
} // namespace

TEST(HostedNamesNotUtf8, TheEditorPaintsAndTheLoadDialogListsTheirFolder)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    const FilesNamedNotUtf8 files;
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    {
        HostWindow window(plugin->createEditorIfNeeded());
        ASSERT_NE(window.getPeer(), nullptr);
        const auto id = juce::String((juce::pointer_sized_uint)window.getPeer()->getNativeHandle());
        // The first paint reads the font folders; the window shows the editor once it is done.
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                return run("import -window " + id +
                           " -crop 1x1+480+300 +repage -format "
                           "'%[fx:mean>0.02]' info: | grep -q 1") == 0;
            }))
            << "the editor painted";
        const auto origin = window.getScreenPosition();
        ASSERT_TRUE(pumpUntil([&] { return panelShows(screenPicture(origin.x, origin.y, 1000, 339)); }))
            << "the editor's panel on screen";

        // The main menu's key, then its third row, "Load preset file...".
        ASSERT_EQ(run("xdotool mousemove --window " + id + " 973 19 click 1"), 0);
        ASSERT_TRUE(pumpUntil([] { return hasWindowTitled("menu", true); })) << "the menu opened";
        ASSERT_EQ(run("xdotool key Down Down Return"), 0);
        ASSERT_TRUE(pumpUntil([] { return hasWindowTitled("Load preset file"); })) << "the dialog opened";

        HostedPlugin::pumpMessages(5000); // the dialog lists the folder
    }
    HostedPlugin::pumpMessages(200);
}
