// The editor's size as the user left it, opening after opening in the framework's VST3 hosting on a private
// X display with a window manager (with-x-display.sh), the pointer moved over it through the X server.
#include "host/HostedComponentState.h"
#include "host/HostedEditorWindow.h"
#include "host/HostNativeWindow.h"
#include "host/HostedPlugin.h"
#include "host/SizesTaken.h"
#include "support/BusyCores.h"
#include "support/EditorKeyboardFlows.h"
#include "support/QuietEditorSettings.h"
#include "support/StateBlob.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
int run(const juce::String& command)
{
    return std::system(command.toRawUTF8());
}

// Runs the message loop until the condition holds, at most ten seconds; whether it held.
bool waitUntil(const std::function<bool()>& condition)
{
    for (int tries = 0; tries < 200 && !condition(); ++tries)
        HostedPlugin::pumpMessages(50);
    return condition();
}

// A host that fills its window before it shows it: the window is on the desktop but hidden while the view
// goes in at a provisional size of the host's own, then takes the view's size and is shown.
struct HostWindowFilledWhileHidden : juce::Component
{
    explicit HostWindowFilledWhileHidden(juce::AudioProcessorEditor* hosted) : editor(hosted)
    {
        setBounds(0, 0, 400, 135);
        addToDesktop(0);
        addAndMakeVisible(*editor);
        editor->setSize(getWidth(), getHeight());
        HostedPlugin::pumpMessages(50);
        setSize(editor->getWidth(), editor->getHeight());
        setVisible(true);
        toFront(true);
    }
    ~HostWindowFilledWhileHidden() override { HostedPlugin::pumpMessages(300); }

    void childBoundsChanged(juce::Component*) override { setSize(editor->getWidth(), editor->getHeight()); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The pointer across the editor and back, in steps the X server reports as motion over its controls.
void movePointerOver(juce::Rectangle<int> onScreen)
{
    for (int step = 0; step <= 10; ++step)
    {
        const auto x = onScreen.getX() + onScreen.getWidth() * (step < 6 ? step : 10 - step) / 6 + 20;
        const auto y = onScreen.getY() + onScreen.getHeight() * (1 + step % 4) / 5;
        ASSERT_EQ(run("xdotool mousemove " + juce::String(x) + " " + juce::String(y)), 0);
        HostedPlugin::pumpMessages(40);
    }
}

float storedUiSize(juce::AudioPluginInstance& plugin)
{
    const auto state = juce::parseXML(stateblob::xmlOf(HostedComponentState::read(plugin)));
    return state != nullptr ? (float)state->getDoubleAttribute("uiSize", 0.0) : -1.0f;
}

struct ChosenSize
{
    const char* what;
    int width, height; // 1000 x 339 when the user never chose one
};

void PrintTo(const ChosenSize& size, std::ostream* out)
{
    *out << size.what;
}

const ChosenSize kChosenSizes[] = {{"never chosen", 1000, 339}, {"75 %", 750, 254}, {"150 %", 1500, 508}};

class HostedEditorSize : public testing::TestWithParam<ChosenSize>
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE(display, nullptr);
        // A size above 100 % that does not fit the display's work area opens at a smaller step.
        if (GetParam().width > display->userArea.getWidth() - 40 ||
            GetParam().height > display->userArea.getHeight() - 120)
            GTEST_SKIP() << "needs a larger screen (SOLK_X_SCREEN=1920x1080)";
        ASSERT_TRUE(writeQuietEditorSettings());
        plugin = HostedPlugin::load();
        ASSERT_NE(plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

// The user's size is chosen once, by a resize of the host's window on screen. Then the host opens the editor
// thirty times, every other time filling its window while it is hidden, at a provisional size of its own: the
// editor opens at the chosen size and keeps it while the pointer moves over it, and the stored UI size stays.
TEST_P(HostedEditorSize, OpensAtTheChosenSizeAndKeepsItUnderThePointer)
{
    const auto chosen = GetParam();
    // The framework's VST3 glue rounds a host's size through the aspect ratio: a pixel either way.
    const auto hasChosenSize = [&](const juce::Component& c)
    { return std::abs(c.getWidth() - chosen.width) <= 1 && std::abs(c.getHeight() - chosen.height) <= 1; };
    if (chosen.width != 1000)
    {
        HostWindow window(plugin->createEditorIfNeeded());
        ASSERT_TRUE(activeWithThePlugInsView(window))
            << "the host's window never became active with the plug-in's view in it";
        window.editor->setSize(chosen.width, chosen.height);
        ASSERT_TRUE(waitUntil([&] { return hasChosenSize(*window.editor); })) << "the host's resize";
    }
    const float chosenScale = chosen.width / 1000.0f;
    ASSERT_NEAR(storedUiSize(*plugin), chosen.width == 1000 ? 0.0f : chosenScale, 0.002f);

    for (int opening = 0; opening < 30; ++opening)
    {
        const bool filledWhileHidden = opening % 2 == 1;
        const auto what = juce::String("opening ") + juce::String(opening) +
                          (filledWhileHidden ? " (filled while hidden)" : "") + ", size " + chosen.what;
        ASSERT_EQ(run("xdotool mousemove 0 0"), 0);
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr) << what;
        std::unique_ptr<juce::Component> window;
        if (filledWhileHidden)
            window = std::make_unique<HostWindowFilledWhileHidden>(editor);
        else
            window = std::make_unique<HostWindow>(editor);

        EXPECT_TRUE(waitUntil([&] { return window->isShowing() && hasChosenSize(*editor); }))
            << what << ": opened at " << editor->getWidth() << "x" << editor->getHeight();
        HostedPlugin::pumpMessages(200);
        const SizesTaken taken(*editor);
        movePointerOver(editor->getScreenBounds());
        HostedPlugin::pumpMessages(300);
        EXPECT_EQ(taken.sizes.joinIntoString(" "), "") << what << ": sizes taken under the pointer";
        EXPECT_TRUE(hasChosenSize(*editor))
            << what << ": now " << editor->getWidth() << "x" << editor->getHeight();
        window.reset();
        HostedPlugin::pumpMessages(100);
        EXPECT_NEAR(storedUiSize(*plugin), chosen.width == 1000 ? 0.0f : chosenScale, 0.002f) << what;
        if (testing::Test::HasFailure())
            FAIL() << "at " << what;
    }
}

namespace
{
std::string widthOf(const testing::TestParamInfo<ChosenSize>& size)
{
    return "width" + std::to_string(size.param.width);
}
} // namespace

// Named so that the host_editor entry (HostedEditor*) runs them.
INSTANTIATE_TEST_SUITE_P(HostedEditorSizes, HostedEditorSize, testing::ValuesIn(kChosenSizes), widthOf);

namespace
{
// The editor in the host's window, as the keyboard flows look at it.
editorflows::Driver driverFor(const juce::Component& window)
{
    const auto origin = window.getScreenPosition();
    return {{{origin.x, origin.y}, (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle()},
            HostedPlugin::pumpMessages};
}

// Runs the host's loop until the plug-in has the keyboard and the editor's panel holds still on screen.
testing::AssertionResult settlesOnScreen(const juce::Component& window)
{
    const auto driver = driverFor(window);
    if (auto taken = editorflows::plugInTakesTheKeyboard(driver.at.hostWindow, driver.runFor); !taken)
        return taken;
    return editorflows::editorShows(driver, false);
}

// The pointer in the screen's far corner, away from any editor, as it stays through the opening.
bool moveThePointerAway()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto corner = display->totalArea.getBottomRight() - juce::Point<int>(1, 1);
    return run("xdotool mousemove " + juce::String(corner.x) + " " + juce::String(corner.y)) == 0;
}

struct ProvisionalSize
{
    const char* what;
    int width, height;
};

void PrintTo(const ProvisionalSize& size, std::ostream* out)
{
    *out << size.what;
}

// Below the editor's limits: the plug-in's size constraint answers both with its smallest size, 750 x 255.
const ProvisionalSize kProvisionalSizes[] = {{"a window not yet sized", 1, 1},
                                             {"a layout not yet done", 400, 135}};

class HostedEditorOpeningAtAProvisionalSize : public testing::TestWithParam<ProvisionalSize>
{
};
} // namespace

// What a busy machine does to the opening, without the load: the host's thread comes back to its loop late,
// after the window manager has put the host's window on screen, and the host then gives the view a
// provisional size below the editor's limits, before the editor has run once on screen. That size is the
// host's passing state, not a choice: the editor takes back its own size, asks the host for no other, and
// stores nothing.
TEST_P(HostedEditorOpeningAtAProvisionalSize, TakesBackItsOwnSizeAndStoresNothing)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(moveThePointerAway());

    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE(editor, nullptr);
    auto window = std::make_unique<HostWindow>(editor);
    ASSERT_TRUE(waiting::waitFor(
        "the host's window on screen while the host's loop is held", [&] { return isViewable(*window); },
        waiting::sleepFor));
    editor->setSize(GetParam().width, GetParam().height);
    ASSERT_EQ(juce::String(editor->getWidth()) + "x" + juce::String(editor->getHeight()), "750x255")
        << "the host's view under the plug-in's size constraint";

    auto taken = std::make_unique<SizesTaken>(*editor);
    EXPECT_TRUE(settlesOnScreen(*window));
    EXPECT_EQ(taken->sizes.joinIntoString(" "), "1000x339") << "the sizes the host's view took since";
    EXPECT_NEAR(storedUiSize(*plugin), 0.0f, 0.002f) << "the stored UI size";
    taken.reset();
    window.reset();
    HostedPlugin::pumpMessages(100);
}

INSTANTIATE_TEST_SUITE_P(HostedEditorOpenings, HostedEditorOpeningAtAProvisionalSize,
                         testing::ValuesIn(kProvisionalSizes),
                         [](const testing::TestParamInfo<ProvisionalSize>& size) {
                             return size.param.width == 1 ? std::string("NotYetSized")
                                                          : std::string("NotYetLaidOut");
                         });

namespace
{
constexpr int kOpeningsUnderLoad = 50;

// A host that lays out its window as it shows it: the view is given a provisional size of the host's own
// just after the window is shown, and takes its own size again once the host's loop turns.
struct HostWindowLaidOutAsItShows : HostWindow
{
    explicit HostWindowLaidOutAsItShows(juce::AudioProcessorEditor* hosted) : HostWindow(hosted)
    {
        editor->setSize(400, 135);
    }
};

// The sizes other than the editor's own at 100 %, as "750x255 1000x339"; "" when there are none.
std::string otherSizesIn(const juce::StringArray& sizes)
{
    for (const auto& size : sizes)
        if (size != "1000x339")
            return sizes.joinIntoString(" ").toStdString();
    return "";
}

enum class HostLayout
{
    atTheViewsSize,
    filledWhileHidden,
    laidOutAsItShows
};

std::unique_ptr<juce::Component> hostWindowFor(juce::AudioProcessorEditor* editor, HostLayout layout)
{
    if (layout == HostLayout::filledWhileHidden)
        return std::make_unique<HostWindowFilledWhileHidden>(editor);
    if (layout == HostLayout::laidOutAsItShows)
        return std::make_unique<HostWindowLaidOutAsItShows>(editor);
    return std::make_unique<HostWindow>(editor);
}

// Opens the editor in a host's window and leaves it alone until it has settled on screen; what went wrong,
// or "" when the host's view took no size but the editor's own once the host had shown its window and given
// the view the sizes it gives.
std::string openOnce(juce::AudioPluginInstance& plugin, HostLayout layout)
{
    auto* editor = plugin.createEditorIfNeeded();
    if (editor == nullptr)
        return "no editor";
    auto window = hostWindowFor(editor, layout);
    auto taken = std::make_unique<SizesTaken>(*editor);
    const auto driver = driverFor(*window);
    auto settled = editorflows::plugInTakesTheKeyboard(driver.at.hostWindow, driver.runFor);
    // The panel is looked for only at the editor's own size: at another it never shows as expected.
    if (settled && otherSizesIn(taken->sizes).empty())
        settled = editorflows::editorShows(driver, false);
    std::string fault;
    if (const auto others = otherSizesIn(taken->sizes); !others.empty())
        fault = "the host's view took " + others;
    else if (!settled)
        fault = settled.message();
    taken.reset();
    window.reset();
    HostedPlugin::pumpMessages(100);
    return fault;
}

} // namespace

// A busy machine (a host loading a session, a build beside it) delays the window system and the host alike,
// so a host's window may be on screen before the host's thread comes back to its loop. With a busy process on
// every core and the pointer still, away from the editor, the editor never sized by the user opens fifty
// times at 100 %, in turn in a window at the view's size, one filled while hidden and one laid out as it
// shows, and the host's view takes no other size once the host has given its own.
TEST(HostedEditorOpening, OnABusyMachineTakesNoOtherSize)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    ASSERT_TRUE(writeQuietEditorSettings());
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(moveThePointerAway());

    // A fault stores another size, at which every later opening opens: the first one tells.
    std::string fault;
    int opening = 0;
    std::size_t loops = 0;
    {
        const BusyCores busy;
        loops = busy.count();
        for (; opening < kOpeningsUnderLoad && fault.empty(); ++opening)
            fault = openOnce(*plugin, HostLayout(opening % 3));
    }
    EXPECT_EQ(fault, "") << "opening " << opening << " of " << kOpeningsUnderLoad << ", beside " << loops
                         << " busy processes";
    EXPECT_NEAR(storedUiSize(*plugin), 0.0f, 0.002f) << "the stored UI size";
}
