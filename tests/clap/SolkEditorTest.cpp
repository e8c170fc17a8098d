// The editor embedded in an X11 window of the test's own; the test runs on a private display with a
// window manager (with-x-display.sh).
#include "SolkInstance.h"
#include "tests/support/QuietEditorSettings.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdlib>
#include <string>

namespace
{
int childWindows(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

// The host's window that the editor goes into, on the test's own connection to the display.
struct HostWindow
{
    HostWindow() : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1100, 450, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    clapabi::Window clapWindow() const
    {
        clapabi::Window w{};
        w.api = clapabi::windowApiX11;
        w.x11 = window;
        return w;
    }
    int children() const { return childWindows(display, window); }

    // "x+y" of the window's top left corner on the screen.
    std::string screenOrigin() const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return std::to_string(x) + "+" + std::to_string(y);
    }

    Display* display = nullptr;
    Window window = 0;
};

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
            solk.host.pump(200);
            EXPECT_EQ(parent.children(), 1);

            std::uint32_t width = 0, height = 0;
            ASSERT_TRUE(gui->getSize(solk.plugin, &width, &height));
            if (round == 0)
            {
                // The second round opens at the size the first round's resize left.
                EXPECT_EQ(width, 1000u);
                EXPECT_EQ(height, 339u);
                EXPECT_EQ(std::system(("import -window root -crop 1000x339+" + parent.screenOrigin() + " " +
                                       SOLK_RENDER_DIR "/hosted_clap_editor.png")
                                          .c_str()),
                          0);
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
                solk.host.pump(50);
                std::uint32_t newWidth = 0, newHeight = 0;
                ASSERT_TRUE(gui->getSize(solk.plugin, &newWidth, &newHeight));
                EXPECT_EQ(newWidth, w);
                EXPECT_EQ(newHeight, h);
            }

            EXPECT_TRUE(gui->hide(solk.plugin));
            gui->destroy(solk.plugin);
            solk.host.pump(50);
            EXPECT_EQ(parent.children(), 0);
        }
    }
}

// A host believes set_size's answer: true only when the window has exactly the size asked for.
TEST_F(SolkClapEditor, SetSizeAnswersTrueOnlyForTheExactSize)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
    ASSERT_TRUE(gui->create(solk.plugin, clapabi::windowApiX11, false));
    const auto window = parent.clapWindow();
    ASSERT_TRUE(gui->setParent(solk.plugin, &window));
    ASSERT_TRUE(gui->show(solk.plugin));
    solk.host.pump(100);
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
        solk.host.pump(20);
        ASSERT_TRUE(gui->getSize(solk.plugin, &after[0], &after[1]));
        const std::uint32_t expected[2] = {c.exact ? c.width : before[0], c.exact ? c.height : before[1]};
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
        solk.host.pump(200);
        ASSERT_EQ(parent.children(), 1);
    }
    EXPECT_EQ(parent.children(), 0);
}
