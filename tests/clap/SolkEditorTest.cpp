// The editor embedded in an X11 window of the test's own; the test runs on a private display with a
// window manager (with-x-display.sh).
#include "HostXWindow.h"
#include "SolkInstance.h"
#include "tests/support/EditorPictures.h"
#include "tests/support/QuietEditorSettings.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The standard deviation of a picture's grey levels, 0 to 1, as ImageMagick measures it; -1 when unreadable.
double pictureDeviation(const std::string& path)
{
    const std::string command =
        "convert '" + path + "' -colorspace Gray -format '%[fx:standard_deviation]' info:";
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr)
        return -1.0;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, output) != nullptr;
    ::pclose(output);
    return read ? std::atof(text) : -1.0;
}

// Turns the host's loop until the state is reached, bounded; says what it waited for when it never is.
testing::AssertionResult waitFor(const std::string& what, SolkInstance& solk,
                                 const std::function<bool()>& reached)
{
    return waiting::waitFor(what, reached, [&solk](int ms) { solk.host.pump(ms); });
}

class SolkClapEditor : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(writeQuietEditorSettings());
        ASSERT_NE(parent.display, nullptr);
    }

    // The editor created in the host's window and shown; null when a step fails.
    const clapabi::PluginGui* openEditor(SolkInstance& solk) { return openEditorIn(parent, solk); }

    HostWindow parent;
};
} // namespace

TEST_F(SolkClapEditor, OpensInTheHostsWindowResizesAndCloses)
{
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        ASSERT_NE(gui, nullptr);
        EXPECT_TRUE(gui->isApiSupported(solk.plugin, clapabi::windowApiX11, false));
        EXPECT_FALSE(gui->isApiSupported(solk.plugin, "win32", false));
        EXPECT_FALSE(gui->create(solk.plugin, "cocoa", false));

        // The host's scale multiplies the editor's size.
        ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
        std::uint32_t width = 0, height = 0, scaledWidth = 0, scaledHeight = 0;
        ASSERT_TRUE(gui->getSize(solk.plugin, &width, &height));
        ASSERT_TRUE(gui->setScale(solk.plugin, 1.5));
        ASSERT_TRUE(gui->getSize(solk.plugin, &scaledWidth, &scaledHeight));
        EXPECT_NEAR(scaledWidth, 1.5 * width, 1.0);
        EXPECT_NEAR(scaledHeight, 1.5 * height, 1.0);
        EXPECT_FALSE(gui->setScale(solk.plugin, 0.0));
        gui->destroy(solk.plugin);

        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
            EXPECT_TRUE(gui->setScale(solk.plugin, 1.0));
            const auto window = parent.clapWindow();
            ASSERT_TRUE(gui->setParent(solk.plugin, &window));
            ASSERT_TRUE(gui->show(solk.plugin));
            EXPECT_TRUE(waitFor("the editor's window inside the host's", solk,
                                [&] { return parent.children() == 1; }))
                << parent.children() << " windows";

            std::uint32_t width = 0, height = 0;
            ASSERT_TRUE(gui->getSize(solk.plugin, &width, &height));
            if (round == 0)
            {
                // The second round opens at the size the first round's resize left.
                EXPECT_EQ(width, 1000u);
                EXPECT_EQ(height, 339u);
                const auto [x, y] = parent.screenPosition();
                EXPECT_TRUE(waitFor("the editor's panel on screen", solk,
                                    [&] { return panelShows(screenPicture(x, y, 1000, 339)); }));
                ASSERT_TRUE(keepForALook(screenPicture(x, y, 1000, 339), "hosted_clap_editor"));
                // The panel's art, not an empty or single-coloured window.
                const std::string picture = SOLK_RENDER_DIR "/hosted_clap_editor.png";
                EXPECT_GT(pictureDeviation(picture), 0.08) << picture;
            }
            ASSERT_TRUE(gui->canResize(solk.plugin));
            for (auto [askWidth, askHeight, fitWidth, fitHeight] :
                 {std::array<std::uint32_t, 4>{3000, 3000, 2000, 678}, {100, 100, 750, 254}})
            {
                ASSERT_TRUE(gui->adjustSize(solk.plugin, &askWidth, &askHeight));
                EXPECT_EQ(askWidth, fitWidth);
                EXPECT_EQ(askHeight, fitHeight);
            }
            {
                std::uint32_t w = width + 100, h = height + 50;
                ASSERT_TRUE(gui->adjustSize(solk.plugin, &w, &h));
                ASSERT_TRUE(gui->setSize(solk.plugin, w, h));
                std::uint32_t newWidth = 0, newHeight = 0;
                EXPECT_TRUE(waitFor("the editor at the size set", solk,
                                    [&] {
                                        return gui->getSize(solk.plugin, &newWidth, &newHeight) &&
                                               newWidth == w && newHeight == h;
                                    }))
                    << newWidth << "x" << newHeight << ", not " << w << "x" << h;
            }

            EXPECT_TRUE(gui->hide(solk.plugin));
            gui->destroy(solk.plugin);
            EXPECT_TRUE(waitFor("the editor's window gone from the host's", solk,
                                [&] { return parent.children() == 0; }))
                << parent.children() << " windows";
        }
    }
}

// A host believes set_size's answer: true only when the window has exactly the size asked for.
TEST_F(SolkClapEditor, SetSizeAnswersTrueOnlyForTheExactSize)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* gui = openEditor(solk);
    ASSERT_NE(gui, nullptr);
    const struct
    {
        double scale;
        std::uint32_t width, height;
        bool exact;
    } cases[] = {
        {1.0, 1234, 567, false}, {1.0, 2000, 678, true},  {1.0, 750, 300, false},
        {1.0, 750, 254, true},   {1.5, 1234, 567, false}, {1.5, 1500, 509, true},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(gui->setScale(solk.plugin, c.scale));
        std::uint32_t before[2] = {}, after[2] = {};
        ASSERT_TRUE(gui->getSize(solk.plugin, &before[0], &before[1]));
        EXPECT_EQ(gui->setSize(solk.plugin, c.width, c.height), c.exact) << c.width << "x" << c.height;
        const std::uint32_t expected[2] = {c.exact ? c.width : before[0], c.exact ? c.height : before[1]};
        EXPECT_TRUE(waitFor("the editor at the size it answered", solk,
                            [&]
                            {
                                return gui->getSize(solk.plugin, &after[0], &after[1]) &&
                                       after[0] == expected[0] && after[1] == expected[1];
                            }));
        EXPECT_EQ(after[0], expected[0]) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ(after[1], expected[1]) << c.width << "x" << c.height << " at " << c.scale;
    }
    gui->destroy(solk.plugin);
}

TEST_F(SolkClapEditor, DestroyingThePlugInWithItsEditorOpenClosesTheWindow)
{
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
        EXPECT_TRUE(gui->show(solk.plugin)) << "shown before it has a parent";
        const auto window = parent.clapWindow();
        ASSERT_TRUE(gui->setParent(solk.plugin, &window));
        ASSERT_TRUE(
            waitFor("the editor's window inside the host's", solk, [&] { return parent.children() == 1; }))
            << parent.children() << " windows";
    }
    EXPECT_TRUE(waiting::waitFor(
        "the editor's window gone with the plug-in", [&] { return parent.children() == 0; },
        waiting::sleepFor))
        << parent.children() << " windows";
}

namespace
{
using Size = std::array<std::uint32_t, 2>;

// A host's drag offers a size; the editor answers the largest of its own sizes inside it.
struct HostScale
{
    double scale;
    Size smallest, largest; // the editor at 750 x 254 and at 2000 x 678 under the host's scale
};

const HostScale kHostScales[] = {
    {1.0, {750, 254}, {2000, 678}},    {1.25, {938, 318}, {2500, 848}},  {1.5, {1125, 381}, {3000, 1017}},
    {1.75, {1313, 445}, {3500, 1187}}, {2.0, {1500, 508}, {4000, 1356}},
};

// Below the smallest size, above the largest, tall, wide, odd numbers, and sizes hosts were seen to offer.
const Size kDragSizes[] = {
    {10, 10},    {100, 40},   {5000, 3000}, {800, 1200}, {3000, 300}, {1001, 339},  {1333, 451},  {997, 777},
    {1501, 509}, {1335, 408}, {498, 790},   {2329, 790}, {1234, 567}, {4001, 1357}, {1999, 677},  {2501, 849},
    {3333, 333}, {1313, 445}, {937, 317},   {1126, 382}, {1751, 593}, {2047, 2047}, {4095, 1387}, {1500, 509},
};

// Forty more drags spread over the whole range, the same on every run.
std::vector<Size> dragSizes()
{
    std::vector<Size> sizes(std::begin(kDragSizes), std::end(kDragSizes));
    std::uint32_t seed = 20261214u;
    const auto next = [&seed](std::uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < 40; ++i)
        sizes.push_back({600 + next(3900), 150 + next(1300)});
    return sizes;
}

struct EditorGui
{
    const clapabi::Plugin* plugin;
    const clapabi::PluginGui& gui;

    Size adjusted(Size offered) const
    {
        EXPECT_TRUE(gui.adjustSize(plugin, &offered[0], &offered[1]));
        return offered;
    }
    Size size() const
    {
        Size now{};
        EXPECT_TRUE(gui.getSize(plugin, &now[0], &now[1]));
        return now;
    }
    bool set(Size size) const { return gui.setSize(plugin, size[0], size[1]); }
};

std::string text(Size size)
{
    return std::to_string(size[0]) + "x" + std::to_string(size[1]);
}

// At the host's scale, every answer to a drag is of the editor's aspect, inside the drag (unless the drag is
// below the smallest size), the largest such, and taken exactly by set_size.
void expectEveryAnswerTaken(const EditorGui& editor, const HostScale& host)
{
    const std::string at = " at host scale " + std::to_string(host.scale);
    EXPECT_EQ(editor.adjusted({1, 1}), host.smallest) << at;
    EXPECT_EQ(editor.adjusted({1u << 20, 1u << 20}), host.largest) << at;
    const double stepAllowance = host.scale + 1.0;
    for (const auto& drag : dragSizes())
    {
        const auto answer = editor.adjusted(drag);
        const auto what = text(drag) + " answered " + text(answer) + at;
        if (drag[0] < host.smallest[0] || drag[1] < host.smallest[1])
            EXPECT_EQ(answer, host.smallest) << what;
        else
        {
            EXPECT_LE(answer[0], drag[0]) << what;
            EXPECT_LE(answer[1], drag[1]) << what;
            const bool noLargerFits = answer == host.largest || answer[0] + stepAllowance > drag[0] ||
                                      answer[1] + stepAllowance > drag[1];
            EXPECT_TRUE(noLargerFits) << what;
        }
        EXPECT_NEAR(static_cast<double>(answer[0]) / answer[1], 1000.0 / 339.0, 0.02) << what;
        EXPECT_TRUE(editor.set(answer)) << what;
        EXPECT_EQ(editor.size(), answer) << what;
    }
}

// Sizes no drag is answered with are refused and leave the window as it is.
void expectOtherSizesRefused(const EditorGui& editor, const HostScale& host)
{
    const auto now = editor.size();
    for (const Size other : {Size{now[0], now[1] + 7}, Size{now[0] + 20, now[1]}, Size{1234, 567},
                             Size{host.largest[0] + 1, host.largest[1] + 1}, Size{10, 10}})
    {
        const auto what = text(other) + " at host scale " + std::to_string(host.scale);
        ASSERT_NE(editor.adjusted(other), other) << what << " is an answer";
        EXPECT_FALSE(editor.set(other)) << what;
        EXPECT_EQ(editor.size(), now) << what;
    }
}

} // namespace

// A CLAP host resizes in two steps: adjust_size for the size the user dragged to, then set_size with exactly
// the answer. Each host scale starts from the size the one before left.
TEST_F(SolkClapEditor, TakesEverySizeItAnswersAtEveryHostScale)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* gui = openEditor(solk);
    ASSERT_NE(gui, nullptr);
    const EditorGui editor{solk.plugin, *gui};
    for (const auto& host : kHostScales)
    {
        ASSERT_TRUE(gui->setScale(solk.plugin, host.scale));
        expectEveryAnswerTaken(editor, host);
        expectOtherSizesRefused(editor, host);
        const auto settled = editor.size();
        solk.host.pump(20);
        EXPECT_EQ(editor.size(), settled) << "at host scale " << host.scale;
    }
    gui->destroy(solk.plugin);
}

// A state saved with an editor the host enlarged on screen opens the next editor at that size; the host can
// still resize it.
TEST_F(SolkClapEditor, TakesEverySizeItAnswersAfterALoadedStateEnlargedTheEditor)
{
    const Size enlarged{1101, 373};
    std::vector<std::uint8_t> state;
    {
        SolkInstance saving;
        ASSERT_TRUE(saving.ok());
        const auto* gui = openEditor(saving);
        ASSERT_NE(gui, nullptr);
        const EditorGui editor{saving.plugin, *gui};
        ASSERT_TRUE(editor.set(enlarged));
        gui->destroy(saving.plugin);
        state = savedState(saving);
    }
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    ASSERT_TRUE(loadState(solk, state));
    const auto* gui = openEditor(solk);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->setScale(solk.plugin, 1.0));
    const EditorGui editor{solk.plugin, *gui};
    ASSERT_EQ(editor.size(), enlarged);
    expectEveryAnswerTaken(editor, kHostScales[0]);
    expectOtherSizesRefused(editor, kHostScales[0]);
    gui->destroy(solk.plugin);
}

// A host closes the editor in either order: gui.destroy before its window goes, or the window destroyed
// first (as when the user closes it) with gui.destroy at once or after the host's loop has turned. The size
// changes between openings. Any X error that reaches the host fails the test (HostXErrorHandler.cpp).
TEST_F(SolkClapEditor, OpensAndClosesInEitherOrderWithoutXErrors)
{
    enum class Close
    {
        editorFirst,
        windowFirst,
        windowFirstThenLoop
    };
    const Close orders[] = {Close::editorFirst, Close::windowFirst, Close::windowFirstThenLoop};
    const Size sizes[] = {{1000, 339}, {1500, 508}, {750, 254}, {1234, 567}, {2000, 678}};
    // The host's loop turns the module's, or the module runs a message thread of its own.
    for (const HostOffers offers : {HostOffers{}, HostOffers{false, false, true}})
    {
        SolkInstance solk(offers);
        ASSERT_TRUE(solk.ok());
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        ASSERT_NE(gui, nullptr);
        const EditorGui editor{solk.plugin, *gui};
        for (int cycle = 0; cycle < 30; ++cycle)
        {
            const auto order = orders[cycle % 3];
            const std::string what =
                "cycle " + std::to_string(cycle) + (offers.timers ? "" : " on the module's own thread");
            HostWindow window;
            ASSERT_NE(window.display, nullptr);
            const auto clapWindow = window.clapWindow();
            ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false)) << what;
            ASSERT_TRUE(gui->setParent(solk.plugin, &clapWindow)) << what;
            ASSERT_TRUE(gui->show(solk.plugin)) << what;
            solk.host.pump(40);
            EXPECT_TRUE(editor.set(editor.adjusted(sizes[cycle % 5]))) << what;
            solk.host.pump(40);

            if (order == Close::editorFirst)
            {
                EXPECT_TRUE(gui->hide(solk.plugin)) << what;
                gui->destroy(solk.plugin);
                solk.host.pump(20);
                window.close();
            }
            else
            {
                window.close();
                if (order == Close::windowFirstThenLoop)
                    solk.host.pump(40);
                gui->hide(solk.plugin);
                gui->destroy(solk.plugin);
            }
            solk.host.pump(40);
            if (testing::Test::HasFailure())
                FAIL() << "at " << what;
        }
    }
}

namespace
{
// No pixel is the host window's colour, and no row or column is black as a window not painted yet is.
bool paintedThroughout(const Picture& picture, std::array<std::uint8_t, 3> hostColour)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) == hostColour)
                return false;
    return picture.width > 0 && unpaintedLines(picture, hostColour).empty();
}

int channelStep(std::array<std::uint8_t, 3> a, std::array<std::uint8_t, 3> b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Pixels beyond the design (right of its last whole column, below its last whole row) that differ from the
// design's edge beside them by more than the steps, the editor's resize corner aside.
std::string bandsBeyondTheDesign(const Picture& picture, int designWidth, int designHeight, int steps)
{
    const int corner = 18;
    int count = 0;
    std::string first;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const bool beyond = x >= designWidth || y >= designHeight;
            const bool inCorner = x >= picture.width - corner && y >= picture.height - corner;
            if (!beyond || inCorner)
                continue;
            const auto edge = picture.at(std::min(x, designWidth - 1), std::min(y, designHeight - 1));
            if (channelStep(picture.at(x, y), edge) > steps && count++ == 0)
                first = "at " + std::to_string(x) + "," + std::to_string(y);
        }
    return count == 0 ? "" : std::to_string(count) + " pixels, the first " + first;
}

// Pixels in the editor window's own background colour, which the design covers at every size.
int pixelsOfTheWindowBackground(const Picture& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            count += picture.at(x, y) == std::array<std::uint8_t, 3>{0x17, 0x20, 0x36} ? 1 : 0;
    return count;
}

struct Area
{
    int x, y, width, height;
};

// How far, in steps per channel on average, an area of the design (a screw in one of its corners) is in the
// picture from where it is in the design at 100 %, read at the same places of the design. The screw in the
// bottom right corner lies under the editor's resize corner.
double distanceFromDesign(const Picture& picture, const Picture& design, double scale, Area area)
{
    if (picture.empty() || design.empty())
        return 255.0;
    double sum = 0.0;
    int count = 0;
    for (int y = int(area.y * scale); y < int((area.y + area.height) * scale); ++y)
        for (int x = int(area.x * scale); x < int((area.x + area.width) * scale); ++x)
        {
            const auto a = picture.at(std::min(x, picture.width - 1), std::min(y, picture.height - 1));
            const auto b = design.at(std::min(design.width - 1, int((x + 0.5) / scale)),
                                     std::min(design.height - 1, int((y + 0.5) / scale)));
            sum += (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
            ++count;
        }
    return count == 0 ? 255.0 : sum / count;
}

// SOLK's editor opened in a host window of its own, magenta underneath; closed with it.
struct EditorOnMagenta
{
    HostWindow host{0xff00ff};
    SolkInstance solk;
    const clapabi::PluginGui* gui = host.display != nullptr && solk.ok() ? openEditorIn(host, solk) : nullptr;

    ~EditorOnMagenta()
    {
        if (gui != nullptr)
            gui->destroy(solk.plugin);
    }

    // Waits until the editor has taken its own size, painted every pixel of it and holds still; that picture.
    Picture shownAt100()
    {
        // At the screen's top left, where it fits the screen; where the window is is read at each look, as
        // the window manager places it when it gets to it.
        XMoveWindow(host.display, host.window, 0, 0);
        XSync(host.display, False);
        const auto look = [this]
        {
            const auto [x, y] = host.screenPosition();
            return screenPicture(x, y, 1000, 339);
        };
        Picture still;
        EXPECT_TRUE(waitFor("the editor at 100 % painted throughout", solk,
                            [&] { return paintedThroughout(look(), magenta) && panelShows(look()); }));
        EXPECT_TRUE(holdsStill(
            look, [&](int ms) { solk.host.pump(ms); }, "the editor at 100 %", &still));
        return still;
    }

    static constexpr std::array<std::uint8_t, 3> magenta{255, 0, 255};
};
} // namespace

// A window manager clamps the host's window and the host sizes the editor's window to its own area, as an
// embedder does, without asking the editor: a size of another aspect, wider or taller. Every row and column
// of the window is then painted by the editor (the host's window is magenta underneath); the whole design
// shows, its own bottom and right edges on screen at the largest scale that fits; and what lies beyond it
// continues the design's edge beside it, with no band of another colour and no pixel of the window's
// background, under the corner grip either.
TEST_F(SolkClapEditor, AWindowOfAnotherAspectShowsTheWholeDesignAndNoBand)
{
    const auto magenta = EditorOnMagenta::magenta;
    Picture design;
    {
        EditorOnMagenta open;
        ASSERT_NE(open.gui, nullptr);
        design = open.shownAt100();
        ASSERT_FALSE(design.empty());
        keepForALook(design, "hosted_clap_editor_design");
    }
    // The last, a window of 200 % clamped to a screen 1918 pixels wide, where the screen holds it.
    std::vector<Size> forcedSizes;
    for (const Size forced :
         {Size{900, 400}, Size{1100, 300}, Size{1300, 339}, Size{1000, 566}, Size{1918, 678}})
        if (int(forced[0]) <= DisplayWidth(parent.display, DefaultScreen(parent.display)))
            forcedSizes.push_back(forced);
    EXPECT_EQ(pixelsOfTheWindowBackground(design), 0) << "the editor at 100 %";
    for (const Size forced : forcedSizes)
    {
        EditorOnMagenta open;
        ASSERT_NE(open.gui, nullptr);
        auto& host = open.host;
        auto& solk = open.solk;
        Window editorWindow = 0;
        ASSERT_TRUE(waitFor("the editor's window inside the host's", solk,
                            [&] { return (editorWindow = onlyChildOf(host.display, host.window)) != 0; }));
        // The editor has taken its own size and painted it before the host forces another.
        ASSERT_FALSE(open.shownAt100().empty());

        // At the screen's top left, where the whole window fits on the screen for its screenshots.
        XMoveResizeWindow(host.display, host.window, 0, 0, forced[0], forced[1]);
        XResizeWindow(host.display, editorWindow, forced[0], forced[1]);
        XSync(host.display, False);

        const auto what = "window forced to " + text(forced);
        const double scale = std::min(forced[0] / 1000.0, forced[1] / 339.0);
        const int designWidth = int(1000 * scale + 1e-6), designHeight = int(339 * scale + 1e-6);
        const struct
        {
            const char* name;
            Area area;
        } corners[] = {{"bottom left", {2, 315, 22, 22}}, {"top right", {976, 38, 22, 22}}};
        const auto showsTheDesign = [&](const Picture& picture)
        {
            // A screenshot that failed (a busy X server) shows nothing yet.
            bool shows = picture.width == int(forced[0]) && picture.height == int(forced[1]) &&
                         unpaintedLines(picture, magenta).empty() &&
                         bandsBeyondTheDesign(picture, designWidth, designHeight, 4).empty();
            for (const auto& corner : corners)
                shows = shows && distanceFromDesign(picture, design, scale, corner.area) < 12.0;
            return shows;
        };

        // The window shows its old picture, clipped or with the host's colour beside it, until the editor
        // has painted the design at its new scale.
        // Where the window is is read at each look: the window manager moves it when it gets to it.
        const auto look = [&]
        {
            const auto [x, y] = host.screenPosition();
            return screenPicture(x, y, int(forced[0]), int(forced[1]));
        };
        Picture picture;
        EXPECT_TRUE(waitFor("the editor to paint the design at its scale for the " + what, solk,
                            [&] { return showsTheDesign(picture = look()); }));
        keepForALook(picture, "hosted_clap_editor_forced_" + text(forced));
        ASSERT_EQ(picture.width, int(forced[0]));
        EXPECT_EQ(unpaintedLines(picture, magenta), "") << what;
        for (const auto& corner : corners)
            EXPECT_LT(distanceFromDesign(picture, design, scale, corner.area), 12.0)
                << what << ": the screw in the design's " << corner.name << " corner";
        EXPECT_EQ(bandsBeyondTheDesign(picture, designWidth, designHeight, 4), "") << what;
        EXPECT_EQ(pixelsOfTheWindowBackground(picture), 0) << what << ", the corner grip's cell included";
    }
}

// A stored 2.0 does not fit a 1920-wide work area (2000 > 1880): the editor opens at 1.5, also when the
// host restores the size it remembers from the editor's last opening before it gives its window. Runs on a
// 1920 x 1080 screen (the clap_full_hd test).
TEST_F(SolkClapEditor, AStoredScaleThatDoesNotFitTheScreenOpensAtTheLargestStepThatFits)
{
    if (DisplayWidth(parent.display, DefaultScreen(parent.display)) != 1920 ||
        DisplayHeight(parent.display, DefaultScreen(parent.display)) != 1080)
        GTEST_SKIP() << "needs a 1920 x 1080 screen (SOLK_X_SCREEN=1920x1080)";
    std::vector<std::uint8_t> state;
    {
        SolkInstance saving;
        ASSERT_TRUE(saving.ok());
        const auto* gui = openEditor(saving);
        ASSERT_NE(gui, nullptr);
        ASSERT_TRUE((EditorGui{saving.plugin, *gui}.set({2000, 678})));
        gui->destroy(saving.plugin);
        state = savedState(saving);
    }
    for (const bool hostRestoresItsSize : {false, true})
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        ASSERT_TRUE(loadState(solk, state));
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        const EditorGui editor{solk.plugin, *gui};
        for (int opening = 0; opening < 2; ++opening)
        {
            const std::string what =
                (hostRestoresItsSize ? "with the host's remembered size, opening " : "opening ") +
                std::to_string(opening);
            ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
            if (hostRestoresItsSize)
                editor.set({2000, 678});
            const auto window = parent.clapWindow();
            ASSERT_TRUE(gui->setParent(solk.plugin, &window));
            ASSERT_TRUE(gui->show(solk.plugin));
            EXPECT_TRUE(waitFor("the editor at 1500 x 508", solk,
                                [&] {
                                    return editor.size() == Size{1500, 508};
                                }))
                << text(editor.size()) << " " << what;
            gui->destroy(solk.plugin);
            solk.host.pump(50);
        }
    }
}
