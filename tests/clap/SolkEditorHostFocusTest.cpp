// The editor in the test host's window while the host and the window manager move the X focus around it, as
// DAWs do: two editors in one host window. Pointer and keys go through the X server (xdotool) on a private
// display (with-x-display.sh).
#include "HostXWindow.h"
#include "tests/support/EditorKeyboardFlows.h"

#include <functional>
#include <vector>

namespace
{
using namespace editorflows;

// Records each time the X focus comes into one of the watched windows, on a display connection of its own.
class FocusArrivals
{
  public:
    FocusArrivals() : display(XOpenDisplay(nullptr)) {}
    ~FocusArrivals()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    FocusArrivals(const FocusArrivals&) = delete;
    FocusArrivals& operator=(const FocusArrivals&) = delete;

    void watch(Window window)
    {
        XSelectInput(display, window, FocusChangeMask);
        XSync(display, False);
    }

    // The watched windows the focus came into so far, in order.
    std::vector<Window> take()
    {
        while (XPending(display) > 0)
        {
            XEvent event{};
            XNextEvent(display, &event);
            const auto& focus = event.xfocus;
            if (event.type == FocusIn && focus.mode == NotifyNormal &&
                (focus.detail == NotifyAncestor || focus.detail == NotifyNonlinear ||
                 focus.detail == NotifyInferior))
                seen.push_back(focus.window);
        }
        return seen;
    }

  private:
    Display* display;
    std::vector<Window> seen;
};

// Two instances whose editors sit in two frames of one host window, above each other, as a host shows a
// rack of plug-ins.
class SolkClapTwoEditors : public testing::Test
{
  protected:
    static constexpr int frameHeight = 360;

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_NE(host.display, nullptr);
        ASSERT_TRUE(becomesActive(mainWindow.window, runFor));
        ASSERT_TRUE(startFrom({"", false, {}, {}}));
        ASSERT_TRUE(upper.ok() && lower.ok());
        XResizeWindow(host.display, host.window, 1100, 2 * frameHeight);
        for (int i = 0; i < 2; ++i)
        {
            frames[i] = XCreateSimpleWindow(host.display, host.window, 0, i * frameHeight, 1000, frameHeight,
                                            0, 0, 0);
            XMapWindow(host.display, frames[i]);
        }
        XSync(host.display, False);
        guis[0] = openEditorInFrame(frames[0], upper);
        guis[1] = openEditorInFrame(frames[1], lower);
        ASSERT_NE(guis[0], nullptr);
        ASSERT_NE(guis[1], nullptr);
        for (const auto frame : frames)
            arrivals.watch(onlyChildOf(host.display, frame));
    }

    void TearDown() override
    {
        if (guis[0] != nullptr)
            guis[0]->destroy(upper.plugin);
        if (guis[1] != nullptr)
            guis[1]->destroy(lower.plugin);
        writeQuietEditorSettings();
    }

    const clapabi::PluginGui* openEditorInFrame(Window frame, SolkInstance& solk)
    {
        const auto* gui = extensionOf<clapabi::PluginGui>(solk.plugin, clapabi::extGui);
        clapabi::Window window{};
        window.api = clapabi::windowApiX11;
        window.x11 = frame;
        if (gui == nullptr || !gui->create(solk.plugin, clapabi::windowApiX11, false) ||
            !gui->setParent(solk.plugin, &window) || !gui->show(solk.plugin))
            return nullptr;
        runFor(100);
        return gui;
    }

    Driver driverFor(int frame) const
    {
        const auto [x, y] = host.screenPosition();
        return {{x, y + frame * frameHeight}, runFor};
    }

    void steps(int frame, std::vector<Step> steps)
    {
        editorflows::run({"", false, std::move(steps), {}}, driverFor(frame));
    }

    HostWindow mainWindow;
    HostWindow host{0, mainWindow.window, false};
    Window frames[2]{};
    SolkInstance upper, lower;
    const clapabi::PluginGui* guis[2]{};
    FocusArrivals arrivals;
    std::function<void(int)> runFor = [this](int ms) { pumpTogether({&upper.host, &lower.host}, ms); };
};
} // namespace

TEST_F(SolkClapTwoEditors, TheKeyboardMovesOncePerShowAndGoesWhereTheUserClicks)
{
    host.show();
    ASSERT_TRUE(plugInTakesTheKeyboard(host.window, runFor)) << "neither editor got the keyboard";
    // As long as an editor's first watch for the keyboard lasts.
    runFor(4000);
    const auto shown = arrivals.take();
    EXPECT_LE(shown.size(), 2u) << "the X focus moved between the editors " << shown.size() << " times";

    steps(1, {ctrlClick(at::punchKnob), type("70"), keys("Return")});
    steps(0, {ctrlClick(at::mixKnob), type("30"), keys("Return")});
    EXPECT_NEAR(lower.value("Punch"), 70.0, 0.01);
    EXPECT_NEAR(upper.value("Punch"), 50.0, 0.01);
    EXPECT_NEAR(upper.value("Mix"), 30.0, 0.01);
    EXPECT_NEAR(lower.value("Mix"), 100.0, 0.01);
}
