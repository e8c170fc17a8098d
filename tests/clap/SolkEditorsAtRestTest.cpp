// Editors that are open while the user does nothing cost the host nothing: no X request of the plug-in's
// display connection, counted by the X server itself (its RECORD extension), while they rest on screen, in
// an inactive window or in a hidden one. Any request there is a blocking round trip on the host's GUI thread.
// The tooltips are off: the framework's tooltip window asks where the pointer is, several times a second, for
// as long as it exists.
#include "MainWindowTest.h"
#include "ServerXRecord.h"

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int editorCount = 3;

class SolkClapAtRest : public MainWindowTest<>
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        ASSERT_TRUE(requests.recording()) << "the X server records no requests (RECORD extension)";
        ASSERT_TRUE(editorflows::startFrom({"", false, {}, {}}));
        ASSERT_TRUE(writeEditorSettings("  <VALUE name=\"quickStartAtStartup\" val=\"0\"/>\n"
                                        "  <VALUE name=\"tooltips\" val=\"0\"/>\n"));
        for (int i = 0; i < editorCount; ++i)
        {
            windows[i] = std::make_unique<HostWindow>(0, mainWindow.window, false);
            ASSERT_TRUE(solks[i].ok());
            guis[i] = openEditorIn(*windows[i], solks[i]);
            ASSERT_NE(guis[i], nullptr);
        }
    }

    void TearDown() override
    {
        for (int i = 0; i < editorCount; ++i)
            if (guis[i] != nullptr)
                guis[i]->destroy(solks[i].plugin);
        writeQuietEditorSettings();
    }

    // The requests the plug-ins' display connection has made so far; every editor's window is its.
    int requestsMade() { return requests.ofTheMakerOf(onlyChildOf(windows[0]->display, windows[0]->window)); }

    // How many requests the plug-ins make while the host runs its loop for that long.
    int requestsWhileRunning(int milliseconds)
    {
        const int before = requestsMade();
        runFor(milliseconds);
        return requestsMade() - before;
    }

    ServerXRecord requests{ServerXRecord::What::requestsMade};
    std::array<std::unique_ptr<HostWindow>, editorCount> windows;
    std::array<SolkInstance, editorCount> solks;
    std::array<const clapabi::PluginGui*, editorCount> guis{};
    std::function<void(int)> runFor = [this](int ms) {
        pumpTogether({&solks[0].host, &solks[1].host, &solks[2].host}, ms);
    };
};
} // namespace

TEST_F(SolkClapAtRest, EditorsOnScreenInactiveOrHiddenMakeNoXRequest)
{
    // The first window is shown and hidden again, the second stays inactive behind the third, which the user
    // works in.
    for (auto& window : windows)
    {
        window->show();
        ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(window->window, runFor));
    }
    windows[0]->hide();

    // Until the windows' first moments on screen are over, as long as that takes.
    int lastSecond = 0;
    EXPECT_TRUE(waiting::waitFor(
        "a second in which the plug-ins make no X request",
        [&] { return (lastSecond = requestsWhileRunning(1000)) == 0; }, runFor))
        << "; " << lastSecond << " requests in the last second";

    const int atRest = requestsWhileRunning(10000);
    EXPECT_EQ(atRest, 0) << "the plug-ins made " << atRest << " X requests in 10 s at rest";
}
