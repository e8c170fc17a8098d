// What a closing menu or dialog uncovers of the editor is painted again at once: the editor in the test
// host's X11 window on a private display with a window manager (with-x-display.sh), the menu and the file
// dialog driven through the X server, and the screen read back with screenshots.
#include "HostXWindow.h"
#include "tests/support/ScreenPicture.h"
#include "SolkInstance.h"
#include "tests/support/EditorKeyboardFlows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using editorflows::outputOf;
using editorflows::Point;

constexpr int kEditorWidth = 1000, kEditorHeight = 339;
constexpr Point kMenuKey{973, 19};
// Rows of the main menu, from its window's top left corner: "Load preset file…" and "Show hidden presets".
constexpr Point kLoadFileRow{80, 10 + 1 * 21 + 10}, kHiddenPresetsRow{80, 10 + 4 * 21 + 10};
// Where the file dialog's name box is, from its window's top left corner.
constexpr Point kFileNameBox{300, 438};
// How long the host's loop may run before what the closed window uncovered shows the editor again: a few
// turns on a quiet machine; the bound leaves room for a busy one, while what was left stale before stayed
// until the pointer next moved, which it does not here.
constexpr int kRepaintBoundMs = 2000;

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// The on-screen window of that name; an empty rectangle when there is none.
Rect visibleWindow(const std::string& name)
{
    const auto id = outputOf(editorflows::visibleWindowsNamed(name) + " 2>/dev/null | tail -n 1");
    if (id.empty())
        return {};
    Rect r;
    std::istringstream geometry(outputOf("xdotool getwindowgeometry --shell " + id));
    for (std::string line; std::getline(geometry, line);)
    {
        const auto value = std::atoi(line.substr(line.find('=') + 1).c_str());
        if (line.rfind("X=", 0) == 0)
            r.x = value;
        else if (line.rfind("Y=", 0) == 0)
            r.y = value;
        else if (line.rfind("WIDTH=", 0) == 0)
            r.width = value;
        else if (line.rfind("HEIGHT=", 0) == 0)
            r.height = value;
    }
    return r;
}

bool same(const Picture& a, const Picture& b)
{
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Whether two colours are clearly apart: the editor's own pictures differ by a level or two between paints.
bool clearlyApart(std::array<std::uint8_t, 3> a, std::array<std::uint8_t, 3> b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) > 24;
}

// Pixels of the area that still show what lay over the editor: the same as while it was covered, where that
// was clearly apart from the editor before.
int stalePixels(const Picture& before, const Picture& covered, const Picture& after, const Rect& area)
{
    int count = 0;
    for (int y = std::max(0, area.y); y < std::min(after.height, area.y + area.height); ++y)
        for (int x = std::max(0, area.x); x < std::min(after.width, area.x + area.width); ++x)
            count +=
                clearlyApart(covered.at(x, y), before.at(x, y)) && after.at(x, y) == covered.at(x, y) ? 1 : 0;
    return count;
}

int pixelsCovered(const Picture& before, const Picture& covered, const Rect& area)
{
    return stalePixels(before, covered, covered, area);
}

class SolkClapUncoveredRepaint : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(writeQuietEditorSettings());
        ASSERT_NE(parent.display, nullptr);
        ASSERT_TRUE(solk.ok());
        gui = openEditorIn(parent, solk);
        ASSERT_NE(gui, nullptr);
        ASSERT_TRUE(placedByTheWindowManager()) << "the window manager never framed the host's window";
        solk.host.pump(500);
    }

    // Turns the host's loop until the window manager has put the host's window into a frame of its own, at
    // most ten seconds: the window's place on the screen is known from then on.
    bool placedByTheWindowManager()
    {
        for (int tries = 0; tries < 100; ++tries)
        {
            Window root = 0, frame = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(parent.display, parent.window, &root, &frame, &children, &count) != 0 && children)
                XFree(children);
            if (frame != 0 && frame != root)
                return true;
            solk.host.pump(100);
        }
        return false;
    }

    void TearDown() override
    {
        if (gui != nullptr)
            gui->destroy(solk.plugin);
    }

    Picture editorShot(const std::string& name)
    {
        const auto [x, y] = parent.screenPosition();
        return screenshotOf(name, x, y, kEditorWidth, kEditorHeight);
    }

    // The editor once two shots in a row agree, turning the host's loop between them (at most ten seconds).
    Picture settledEditorShot(const std::string& name)
    {
        auto last = editorShot(name);
        for (int tries = 0; tries < 50; ++tries)
        {
            solk.host.pump(100);
            auto now = editorShot(name);
            if (same(now, last))
                return now;
            last = now;
        }
        return last;
    }

    void send(const std::string& command)
    {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        solk.host.pump(100);
    }

    void clickInEditor(Point p)
    {
        const auto [x, y] = parent.screenPosition();
        send("xdotool mousemove " + std::to_string(x + p.x) + " " + std::to_string(y + p.y) + " click 1");
    }

    // The part of the editor a window on the screen lies over, with room for a window manager's frame around
    // it, in the editor's own pixels.
    Rect editorAreaUnder(const Rect& window) const
    {
        constexpr int frame = 32;
        const auto [x, y] = parent.screenPosition();
        return {window.x - frame - x, window.y - frame - y, window.width + 2 * frame,
                window.height + 2 * frame};
    }

    // Turns the host's loop until a window of that name is on screen (or, with shown false, none is), at most
    // ten seconds; its place, or an empty rectangle.
    Rect waitForWindow(const std::string& name, bool shown)
    {
        auto found = visibleWindow(name);
        for (int tries = 0; tries < 500 && (found.width > 0) != shown; ++tries)
        {
            solk.host.pump(20);
            found = visibleWindow(name);
        }
        return found;
    }

    // The editor as it rests, with the pointer off its keys: a key the pointer lies over is outlined, and the
    // outline goes when the menu opens, so it would read as menu pixels left behind.
    Picture restingEditorShot(const std::string& name)
    {
        send("xdotool mousemove 0 0");
        return settledEditorShot(name);
    }

    // The main menu opened with its key, ready for a click on a row; its place on the screen, or an empty
    // rectangle. The framework's menu takes no button release in its first 250 ms on screen (so that the
    // release of the press that opened it chooses nothing); a user's click on a row comes later than that.
    Rect openMainMenu()
    {
        clickInEditor(kMenuKey);
        const auto menu = waitForWindow("menu", true);
        solk.host.pump(300);
        return menu;
    }

    // After the covering window closed: the editor's pixels once none of the covering window's show, or once
    // the host's loop has run for the bound; how many of them still show. The shots of the editor before,
    // while covered and after are kept for a look (with the attempt's number when pixels still show).
    int staleAfterClose(const Picture& before, const Picture& covered, const Rect& area,
                        const std::string& name, int attempt)
    {
        for (int ranMs = 0;; ranMs += 20)
        {
            const auto after = editorShot(name + "_after");
            const int stale = stalePixels(before, covered, after, area);
            if (stale == 0)
                return 0;
            if (ranMs >= kRepaintBoundMs)
            {
                const auto kept = std::string(SOLK_RENDER_DIR "/") + name + "_";
                for (const std::string shot : {"before", "covered", "after"})
                    std::filesystem::copy_file(kept + shot + ".png",
                                               kept + shot + "_" + std::to_string(attempt) + ".png",
                                               std::filesystem::copy_options::overwrite_existing);
                return stale;
            }
            solk.host.pump(20);
        }
    }

    HostWindow parent;
    SolkInstance solk;
    const clapabi::PluginGui* gui = nullptr;
};
} // namespace

// A click on a row of the main menu closes it over the editor's right half.
TEST_F(SolkClapUncoveredRepaint, AfterAMenuRowClick)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto what = "attempt " + std::to_string(attempt);
        const auto before = restingEditorShot("uncovered_menu_before");
        const auto menu = openMainMenu();
        ASSERT_GT(menu.width, 0) << what << ": the menu opened";
        const auto covered = settledEditorShot("uncovered_menu_covered");
        const auto area = editorAreaUnder(menu);
        ASSERT_GT(pixelsCovered(before, covered, area), 10000) << what << ": the menu lies over the editor";

        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(menu.x + kHiddenPresetsRow.x) + " " +
                               std::to_string(menu.y + kHiddenPresetsRow.y) + " click 1")
                                  .c_str()),
                  0);
        ASSERT_EQ(waitForWindow("menu", false).width, 0) << what << ": the menu closed";
        EXPECT_EQ(staleAfterClose(before, covered, area, "uncovered_menu", attempt), 0)
            << what << ": pixels of the menu still over the editor";
    }
}

// "Load preset file…" with a full path typed and Return twice: the dialog, moved over the editor, closes.
TEST_F(SolkClapUncoveredRepaint, AfterTheLoadPresetFileDialog)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("solk-uncovered-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto preset = folder / "Uncovered.solk";
    std::ofstream(preset) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<SOLKPRESET mix=\"100.0\" presetName=\"Uncovered\"/>\n";
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto what = "attempt " + std::to_string(attempt);
        const auto before = restingEditorShot("uncovered_dialog_before");
        const auto menu = openMainMenu();
        ASSERT_GT(menu.width, 0) << what << ": the menu opened";
        send("xdotool mousemove " + std::to_string(menu.x + kLoadFileRow.x) + " " +
             std::to_string(menu.y + kLoadFileRow.y) + " click 1");
        const auto dialog = waitForWindow("Load preset file", true);
        ASSERT_GT(dialog.width, 0) << what << ": the dialog opened";

        auto id = outputOf(editorflows::visibleWindowsNamed("Load preset file") + " | tail -n 1");
        id.erase(id.find_last_not_of("\n ") + 1);
        const auto [x, y] = parent.screenPosition();
        send("xdotool windowmove " + id + " " + std::to_string(x + 200) + " " + std::to_string(y + 60));
        const auto covered = settledEditorShot("uncovered_dialog_covered");
        const auto area = editorAreaUnder(visibleWindow("Load preset file"));
        ASSERT_GT(pixelsCovered(before, covered, area), 50000) << what << ": the dialog lies over the editor";

        send("xdotool windowactivate --sync " + id + " mousemove --window " + id + " " +
             std::to_string(kFileNameBox.x) + " " + std::to_string(kFileNameBox.y) + " click 1");
        send("xdotool key ctrl+a");
        send("xdotool type --delay 5 " + editorflows::quoted(preset.string()));
        send("xdotool key Return");
        ASSERT_EQ(std::system("xdotool key Return"), 0);
        ASSERT_EQ(waitForWindow("Load preset file", false).width, 0) << what << ": the dialog closed";
        EXPECT_EQ(staleAfterClose(before, covered, area, "uncovered_dialog", attempt), 0)
            << what << ": pixels of the dialog still over the editor";
    }
    std::filesystem::remove_all(folder);
}
