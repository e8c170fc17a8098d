// The X clipboard when the host's one thread runs the framework's loop, as in Qtractor: the host asks for the
// text just copied in SOLK's name box and waits on that thread without turning the loop, and SOLK pastes
// what the host's own window owns, which the host answers only between its other work.

// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include "HostXWindow.h"
#include "tests/support/EditorKeyboardFlows.h"

#include "HostClipboard.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace
{
using namespace std::chrono_literals;
using namespace editorflows;

// Long enough for any answer that does not wait for the host's thread, and far shorter than the host's
// thread is kept away from its loop when the answer does.
constexpr auto answerBound = 3000ms;

class SolkClapClipboard : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_NE(parent.display, nullptr);
        ASSERT_TRUE(becomesActive(mainWindow.window, runFor));
        ASSERT_TRUE(startFrom({"", false, {}, {}}));
        ASSERT_TRUE(solk.ok());
        gui = openEditorIn(parent, solk);
        ASSERT_NE(gui, nullptr);
        parent.show();
        ASSERT_TRUE(plugInTakesTheKeyboard(parent.window, runFor));
        ASSERT_TRUE(editorShows(driver(), false));
    }

    void TearDown() override
    {
        if (gui != nullptr)
            gui->destroy(solk.plugin);
        writeQuietEditorSettings();
    }

    Driver driver()
    {
        const auto [x, y] = parent.screenPosition();
        return {{{x, y}, parent.window}, runFor};
    }

    void steps(const std::vector<Step>& steps)
    {
        auto onScreen = driver();
        takeSteps(steps, onScreen);
    }

    // The plug-in's window is a tool window over the host's main window, filled before it is shown.
    HostWindow mainWindow;
    HostWindow parent{0, mainWindow.window, false};
    SolkInstance solk;
    const clapabi::PluginGui* gui = nullptr;
    // The host's thread: the plug-in's loop, and between its turns the host's own window's events.
    std::function<void()> hostWork = [] {};
    std::function<void(int)> runFor = [this](int ms)
    {
        for (int done = 0; done < ms; done += 20)
        {
            solk.host.pump(20);
            hostWork();
        }
    };
};

std::string presetNameSavedAs(const std::string& name)
{
    std::ifstream in(presetsFolder() / (name + ".solk"));
    std::stringstream text;
    text << in.rdbuf();
    return attributeOf(text.str(), "presetName");
}
} // namespace

TEST_F(SolkClapClipboard, TheHostGetsTextCopiedInTheNameBoxWhileItsThreadWaits)
{
    steps({click(at::saveAsKey), type("Copied Name"), keys("ctrl+a ctrl+c")});

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(askClipboardText(parent.display, parent.window, answerBound), "Copied Name");
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    RecordProperty("answeredAfterMs", static_cast<int>(waited.count()));
    steps({keys("Escape")});
}

TEST_F(SolkClapClipboard, TextTheHostsWindowOwnsPastesIntoTheNameBox)
{
    HostClipboardOwner owner(parent.display, parent.window, "Host Owned");
    ASSERT_TRUE(owner.owns());
    hostWork = [&owner] { owner.serve(); };

    steps({click(at::saveAsKey), selectOpenedName(), keys("ctrl+v"), keys("Return")});
    hostWork = [] {};

    EXPECT_EQ(presetNameSavedAs("Host Owned"), "Host Owned");
}
