// A font file and a preset file whose names are not UTF-8: the editor's first paint reads every font folder,
// and "Load preset file..." lists the Presets folder, both with the framework's own folder reading. The
// clap_names_memcheck entry runs this under valgrind, which fails the run on any read or write past a buffer.
#include "HostXWindow.h"
#include "SolkInstance.h"
#include "tests/support/EditorPictures.h"
#include "tests/support/QuietEditorSettings.h"

#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// "Caf" and a Windows-1252 euro sign, long enough that the framework's old copy of the name wrote past the
// allocation's slack.
const std::string nameNotUtf8 = "Caf\x80" + std::string(80, 'x');

fs::path home()
{
    return std::getenv("HOME");
}

// Files that stay only for the test's run: an ASCII-named one beside each of those not UTF-8.
class FilesNamedNotUtf8
{
  public:
    FilesNamedNotUtf8()
    {
        const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        fs::create_directories(fonts());
        for (const auto& name : {nameNotUtf8 + ".ttf", std::string("Plain.ttf")})
            fs::copy_file(font, add(fonts() / name), fs::copy_options::overwrite_existing);
        fs::create_directories(presets());
        for (const auto& name : {nameNotUtf8 + ".solk", std::string("Plain.solk")})
            std::ofstream(add(presets() / name)) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                    "<SOLKPRESET mix=\"25.0\" presetName=\"Plain\"/>\n";
    }
    ~FilesNamedNotUtf8()
    {
        std::error_code ignored;
        for (const auto& file : made)
            fs::remove(file, ignored);
    }

  private:
    static fs::path fonts() { return home() / ".fonts"; }
    static fs::path presets() { return home() / ".config" / "Orbel DSP" / "SOLK" / "Presets"; }
    const fs::path& add(const fs::path& file) { return made.emplace_back(file); }

    std::vector<fs::path> made;
};

int viewableTopWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return -1;
    int viewable = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            ++viewable;
    }
    if (children != nullptr)
        XFree(children);
    return viewable;
}

bool hasWindowTitled(const std::string& title)
{
    return std::system(("xdotool search --name '^" + title + "$' > /dev/null").c_str()) == 0;
}

// Runs the host's loop until the condition holds; under valgrind everything takes many times as long.
template <typename Condition> bool pumpUntil(SolkInstance& solk, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        solk.host.pump(100);
    }
    return true;
}
} // namespace

TEST(SolkClapNamesNotUtf8, TheEditorPaintsAndTheLoadDialogListsTheirFolder)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    const FilesNamedNotUtf8 files;

    HostWindow parent;
    ASSERT_NE(parent.display, nullptr);
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* gui = openEditorIn(parent, solk);
    ASSERT_NE(gui, nullptr);
    // The first paint reads the font folders; the main menu's key takes a click once the panel shows.
    const auto [x, y] = parent.screenPosition();
    ASSERT_TRUE(pumpUntil(solk, [&, x = x, y = y] { return panelShows(screenPicture(x, y, 1000, 339)); }))
        << "the editor's panel on screen";

    // The main menu's key, then its third row, "Load preset file...".
    const int before = viewableTopWindows(parent.display);
    ASSERT_EQ(std::system(
                  ("xdotool mousemove " + std::to_string(x + 973) + " " + std::to_string(y + 19) + " click 1")
                      .c_str()),
              0);
    ASSERT_TRUE(pumpUntil(solk, [&] { return viewableTopWindows(parent.display) > before; }))
        << "the menu opened";
    ASSERT_EQ(std::system("xdotool key Down Down Return"), 0);
    EXPECT_TRUE(pumpUntil(solk, [] { return hasWindowTitled("Load preset file"); })) << "the dialog opened";
    solk.host.pump(5000); // the dialog lists the folder

    gui->destroy(solk.plugin);
    EXPECT_TRUE(pumpUntil(solk, [] { return !hasWindowTitled("Load preset file"); }))
        << "the dialog closed with the editor";
}
