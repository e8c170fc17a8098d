// The user's edit in the editor and Ctrl+Z through the X server while the host plays automation on another
// parameter, a param value event in every block it processes on its audio thread: the edit is undone, and
// the values the host set never enter the undo history (the undo key stays faded while only the host changes
// values, and the plug-in never sends the automated parameter back). The host's window is a tool window over
// a main window of the host's, on a private display (with-x-display.sh).
#include "MainWindowTest.h"
#include "tests/support/UndoKeysOnScreen.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

namespace
{
// The colour switch's H3 key, in the editor at its design size.
constexpr editorflows::Point kH3Key{144, 274};
constexpr double kH2 = 1.0, kH3 = 2.0; // the colour's plain values

// The host's audio thread while the transport runs: blocks of the plug-in's processing, each with the next
// value of an automation lane on one parameter (or with no events), until stopped. It keeps what the
// plug-in sends back.
class PlayingAutomation
{
  public:
    // The lane's input levels: a ramp over the middle of the range, a step per block.
    // Never Input's default of 5.0, which would look like no automation at all.
    static double laneValue(int block) { return 2.0 + 6.0 * (static_cast<double>(block % 50) + 0.5) / 50.0; }

    PlayingAutomation(SolkInstance& solk, bool automated)
        : thread([this, &solk, automated]
                 { play(solk, automated ? solk.info("Input").id : clapabi::invalidId); })
    {
    }
    ~PlayingAutomation() { stop(); }
    PlayingAutomation(const PlayingAutomation&) = delete;
    PlayingAutomation& operator=(const PlayingAutomation&) = delete;

    int blocksPlayed() const { return blocks.load(); }
    void stop()
    {
        running.store(false);
        if (thread.joinable())
            thread.join();
    }

    // Read once stopped.
    bool failed = false;
    EventSink sentBack;

  private:
    void play(SolkInstance& solk, clapabi::Id lane)
    {
        solk.plugin->startProcessing(solk.plugin);
        AudioBlock block(256, 2, 0);
        while (running.load())
        {
            EventList events;
            if (lane != clapabi::invalidId)
                events.paramValue(lane, laneValue(blocks.load()));
            const auto process = block.process(events.input(), sentBack.output());
            failed |= solk.plugin->process(solk.plugin, &process) != clapabi::processContinue;
            ++blocks;
            // About the length of a block of 256 samples at 48 kHz.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        solk.plugin->stopProcessing(solk.plugin);
    }

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};

class SolkClapUndoWhileAutomated : public MainWindowTest<testing::TestWithParam<bool>>
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!ready())
            return;
        parent = std::make_unique<HostWindow>(0, mainWindow.window);
        ASSERT_NE(parent->display, nullptr);
    }

    std::unique_ptr<HostWindow> parent;
};
} // namespace

TEST_P(SolkClapUndoWhileAutomated, CtrlZUndoesTheUsersEdit)
{
    const bool automated = GetParam();
    SCOPED_TRACE(automated ? "automation plays on Input" : "no automation");
    // Away from where the editor opens, so that no tooltip covers the keys.
    ASSERT_EQ(std::system("xdotool mousemove 1270 1015"), 0);
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    ASSERT_EQ(solk.value("Colour"), kH2);
    parent->hide();
    const auto* gui = openEditorIn(*parent, solk);
    ASSERT_NE(gui, nullptr);
    parent->show();
    ASSERT_TRUE(solk.plugin->activate(solk.plugin, 48000.0, 1, 256));
    PlayingAutomation playing(solk, automated);

    const auto runFor = [&solk](int ms) { solk.host.pump(ms); };
    ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(parent->window, runFor))
        << "the plug-in's window never got the keyboard";
    const auto [x, y] = parent->screenPosition();
    const auto keys = [x = x, y = y](const char* name) { return undokeys::onScreen(name, x, y); };

    // Long enough for the plug-in to have taken many of the host's values in.
    ASSERT_TRUE(pumpUntil(solk, [&] { return playing.blocksPlayed() >= 100; }))
        << "the host's blocks stopped";
    if (automated)
        EXPECT_NE(solk.value("Input"), 5.0) << "the automation never arrived";
    undokeys::Lit shown;
    EXPECT_TRUE(
        pumpUntil(solk, [&] { return (shown = keys("clap_undo_keys_before_edit")) == undokeys::Lit{}; }))
        << "only the host set values, yet the keys show " << undokeys::describe(shown);

    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(x + kH3Key.x) + " " +
                           std::to_string(y + kH3Key.y) + " click 1")
                              .c_str()),
              0);
    ASSERT_TRUE(pumpUntil(solk, [&] { return solk.value("Colour") == kH3; })) << "the click on H3 was lost";
    EXPECT_TRUE(
        pumpUntil(solk,
                  [&] {
                      return (shown = keys("clap_undo_keys_after_edit")) == undokeys::Lit{true, false};
                  }))
        << undokeys::describe(shown);

    ASSERT_EQ(std::system("xdotool key ctrl+z"), 0);
    EXPECT_TRUE(pumpUntil(solk, [&] { return solk.value("Colour") == kH2; }))
        << "Ctrl+Z did not undo the click while the host played " << playing.blocksPlayed() << " blocks";
    EXPECT_TRUE(
        pumpUntil(solk,
                  [&] {
                      return (shown = keys("clap_undo_keys_after_undo")) == undokeys::Lit{false, true};
                  }))
        << "the undo history holds more than the user's edit: " << undokeys::describe(shown);

    playing.stop();
    EXPECT_FALSE(playing.failed);
    const auto input = solk.info("Input").id;
    for (const auto& event : playing.sentBack.events)
        EXPECT_NE(event.paramId, input) << "the plug-in sent the host's own values back to it: " << event;
    solk.plugin->deactivate(solk.plugin);
    gui->destroy(solk.plugin);
}

INSTANTIATE_TEST_SUITE_P(Transports, SolkClapUndoWhileAutomated, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Automated" : "NotAutomated"; });
