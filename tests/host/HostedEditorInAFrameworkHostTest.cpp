// The editor's size as a host built on the framework opens it: the editor from the framework's VST3 hosting
// in a document window with the native title bar, the plug-in processed from a timer on the host's message
// thread, one opening per process and home folder, as a user starts such a host again and again.
#include "host/HostedComponentState.h"
#include "host/HostedPlugin.h"
#include "host/SizesTaken.h"
#include "support/BusyCores.h"
#include "support/EditorKeyboardFlows.h"
#include "support/QuietEditorSettings.h"
#include "support/StateBlob.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <stdlib.h>

namespace
{
constexpr const char* kReportVariable = "SOLK_OPENING_REPORT";

// The host's window: the framework's document window around the plug-in's view, sized by it.
struct PlugInDocumentWindow : juce::DocumentWindow
{
    explicit PlugInDocumentWindow(juce::AudioProcessorEditor* editor)
        : DocumentWindow("SOLK", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(editor, true);
        setResizable(false, false);
        setTopLeftPosition(0, 0);
        setVisible(true);
    }
    // The framework's X embedding posts calls for the plug-in's window's configure events; they run first.
    ~PlugInDocumentWindow() override { HostedPlugin::pumpMessages(300); }

    void closeButtonPressed() override {}
};

// The host's audio, from its message thread: a block of 10 ms every 10 ms.
struct ProcessingTimer : juce::Timer
{
    explicit ProcessingTimer(juce::AudioPluginInstance& hosted) : plugin(hosted)
    {
        plugin.prepareToPlay(48000.0, 480);
        startTimer(10);
    }
    ~ProcessingTimer() override
    {
        stopTimer();
        plugin.releaseResources();
    }

    void timerCallback() override
    {
        buffer.clear();
        midi.clear();
        plugin.processBlock(buffer, midi);
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer{2, 480};
    juce::MidiBuffer midi;
};

struct OpeningReport
{
    std::string sizesTaken, finalSize, settled;
};

OpeningReport readReport(const std::filesystem::path& file)
{
    std::ifstream in(file);
    OpeningReport report;
    std::getline(in, report.sizesTaken);
    std::getline(in, report.finalSize);
    std::getline(in, report.settled);
    return report;
}

// The UI size in a state the host saved, as the plug-in stores it (0 when none is stored).
double storedUiSizeIn(const std::filesystem::path& stateFile)
{
    juce::MemoryBlock blob;
    if (!juce::File(stateFile.string()).loadFileAsData(blob))
        return -1.0;
    auto plugin = HostedPlugin::load();
    if (plugin == nullptr)
        return -1.0;
    plugin->setStateInformation(blob.getData(), (int)blob.getSize());
    const auto state = juce::parseXML(stateblob::xmlOf(HostedComponentState::read(*plugin)));
    return state != nullptr ? state->getDoubleAttribute("uiSize", 0.0) : -1.0;
}

bool onlyTheEditorsOwnSize(const std::string& sizes)
{
    const auto taken = juce::StringArray::fromTokens(juce::String(sizes), " ", "");
    for (const auto& size : taken)
        if (size != "1000x339")
            return false;
    return !taken.isEmpty();
}

std::filesystem::path freshHome()
{
    char name[] = "/tmp/solk-opening-XXXXXX";
    const char* made = mkdtemp(name);
    return made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}
} // namespace

// One opening, in a process started for it (the test below runs it): the host loads the plug-in, starts
// processing, opens the editor in its window and leaves it alone until the plug-in has the keyboard and its
// quick start of a first start holds still on screen, then saves its state. It writes the sizes its view
// took, the view's size at the end and what went wrong while it settled into the report, and the state next
// to it.
TEST(HostedEditorInAFrameworkHost, DISABLED_OpensOnce)
{
    const char* reportPath = std::getenv(kReportVariable);
    ASSERT_NE(reportPath, nullptr) << "run by OnABusyMachineKeepsItsOwnSize";
    // A first start: only the update check is off, so that the test reaches no network.
    ASSERT_TRUE(writeEditorSettings(""));
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    juce::String sizes, finalSize, settled = "settled";
    {
        const ProcessingTimer processing(*plugin);
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr);
        sizes = SizesTaken::sizeOf(*editor);
        auto taken = std::make_unique<SizesTaken>(*editor);
        {
            PlugInDocumentWindow window(editor);
            const auto hostWindow = (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle();
            auto shown = editorflows::plugInTakesTheKeyboard(hostWindow, HostedPlugin::pumpMessages);
            // The quick start is looked for where the window manager has put the window, at the editor's own
            // size.
            const auto origin = editor->getScreenPosition();
            if (shown && SizesTaken::sizeOf(*editor) == "1000x339")
                shown = editorflows::editorShows(
                    {{{origin.x, origin.y}, hostWindow}, HostedPlugin::pumpMessages}, true);
            if (!shown)
                settled = shown.message();
            for (const auto& size : taken->sizes)
                sizes << " " << size;
            finalSize = SizesTaken::sizeOf(*editor);
            taken.reset();
        }
    }
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    const auto folder = std::filesystem::path(reportPath).parent_path();
    ASSERT_TRUE(juce::File((folder / "state").string()).replaceWithData(state.getData(), state.getSize()));
    std::ofstream report(reportPath, std::ios::trunc);
    report << sizes << "\n" << finalSize << "\n" << settled.replace("\n", " ") << "\n";
}

// A busy machine (a host loading a session, a build beside it) delays the window system and the host alike.
// With a busy process on every core and the pointer still, a host built on the framework opens the editor
// fifty times, each time in a process and home folder of its own: its view takes no size but the editor's
// own, 1000 x 339 at 100 %, and the state it saves holds no UI size.
TEST(HostedEditorInAFrameworkHost, OnABusyMachineKeepsItsOwnSize)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    constexpr int openings = 50;
    std::string fault;
    int opening = 0;
    std::size_t loops = 0;
    {
        const BusyCores busy;
        loops = busy.count();
        for (; opening < openings && fault.empty(); ++opening)
        {
            const auto home = freshHome();
            ASSERT_FALSE(home.empty());
            const auto report = home / "report";
            const auto command = "HOME='" + home.string() + "' " + kReportVariable + "='" + report.string() +
                                 "' '" + self.string() +
                                 "' --gtest_also_run_disabled_tests"
                                 " --gtest_filter=HostedEditorInAFrameworkHost.DISABLED_OpensOnce > '" +
                                 (home / "log").string() + "' 2>&1";
            const int status = std::system(command.c_str());
            const auto seen = readReport(report);
            const auto uiSize = storedUiSizeIn(home / "state");
            if (status != 0 || seen.finalSize.empty())
            {
                std::ifstream log(home / "log");
                fault = "the host's process failed (" + std::to_string(status) +
                        "): " + std::string(std::istreambuf_iterator<char>(log), {});
            }
            else if (!onlyTheEditorsOwnSize(seen.sizesTaken) || seen.finalSize != "1000x339")
                fault = "the host's view took " + seen.sizesTaken + ", and ended at " + seen.finalSize;
            else if (uiSize != 0.0)
                fault = "the saved state holds a UI size of " + std::to_string(uiSize);
            else if (seen.settled != "settled")
                fault = seen.settled;
            std::filesystem::remove_all(home);
        }
    }
    EXPECT_EQ(fault, "") << "opening " << opening << " of " << openings << ", beside " << loops
                         << " busy processes";
}

namespace
{
// Watches, on an X connection of its own, for the host's window to become viewable, and holds the window
// manager (SIGSTOP) if it is then at a size other than the view's: the moment in which a window manager slow
// to turn its loop has mapped the window at a size the host asked for earlier and not yet taken the latest.
class WindowManagerHeldAtAnEarlierSize
{
  public:
    WindowManagerHeldAtAnEarlierSize(pid_t windowManager, unsigned long window, int width)
        : display(XOpenDisplay(nullptr)),
          watcher(
              [=]
              {
                  const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                  XWindowAttributes seen;
                  while (std::chrono::steady_clock::now() < giveUpAt)
                      if (XGetWindowAttributes(display, window, &seen) && seen.map_state == IsViewable)
                      {
                          if (seen.width != width)
                              held = kill(windowManager, SIGSTOP) == 0;
                          viewableAt = std::to_string(seen.width) + "x" + std::to_string(seen.height);
                          return;
                      }
              })
    {
    }
    ~WindowManagerHeldAtAnEarlierSize()
    {
        if (watcher.joinable())
            watcher.join();
        XCloseDisplay(display);
    }

    // Waits for the watch to end; lets the window manager go on.
    void release(pid_t windowManager)
    {
        if (watcher.joinable())
            watcher.join();
        if (held)
            kill(windowManager, SIGCONT);
    }

    Display* display;
    std::atomic<bool> held{false};
    std::string viewableAt;
    std::thread watcher;
};
} // namespace

// The path a busy machine takes now and then, held open: the window manager maps the host's new window at a
// size the host asked for before it gave the window the view's size (the window's first size), and stops
// there while the host reads its window. The host's window keeps the size it asked for, so its view takes no
// other size and the editor stores none.
TEST(HostedEditorInAFrameworkHost, TakesNoEarlierSizeTheWindowManagerMapsItAt)
{
    if (std::getenv("DISPLAY") == nullptr || std::getenv("SOLK_WINDOW_MANAGER_PID") == nullptr)
        GTEST_SKIP() << "needs an X display with a window manager (with-x-display.sh)";
    const auto windowManager = (pid_t)std::atoi(std::getenv("SOLK_WINDOW_MANAGER_PID"));
    ASSERT_TRUE(writeQuietEditorSettings());
    auto plugin = HostedPlugin::load();
    ASSERT_NE(plugin, nullptr);
    const ProcessingTimer processing(*plugin);

    // The window manager may take the latest size before it maps the window: then the host opens it again.
    bool caught = false;
    for (int opening = 0; opening < 10 && !caught; ++opening)
    {
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr);
        auto taken = std::make_unique<SizesTaken>(*editor);
        juce::DocumentWindow window("SOLK", juce::Colours::black, juce::DocumentWindow::allButtons);
        window.setUsingNativeTitleBar(true);
        window.setContentOwned(editor, true);
        window.setResizable(false, false);
        window.setTopLeftPosition(0, 0);
        WindowManagerHeldAtAnEarlierSize hold(
            windowManager, (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle(), 1000);
        window.setVisible(true);
        hold.watcher.join();
        caught = hold.held;
        // The host's loop turns while the window manager is held, and after it goes on.
        HostedPlugin::pumpMessages(1000);
        hold.release(windowManager);
        const auto hostWindow = (unsigned long)(juce::pointer_sized_uint)window.getWindowHandle();
        EXPECT_TRUE(editorflows::plugInTakesTheKeyboard(hostWindow, HostedPlugin::pumpMessages));
        EXPECT_EQ(taken->sizes.joinIntoString(" ").toStdString(), "")
            << "the sizes the host's view took once in the host's window, mapped at " << hold.viewableAt;
        EXPECT_EQ(SizesTaken::sizeOf(*editor), "1000x339");
        taken.reset();
        window.clearContentComponent();
        HostedPlugin::pumpMessages(300);
        if (testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(caught) << "the window manager never mapped the host's window at an earlier size";
    const auto state = juce::parseXML(stateblob::xmlOf(HostedComponentState::read(*plugin)));
    ASSERT_NE(state, nullptr);
    EXPECT_NEAR(state->getDoubleAttribute("uiSize", 0.0), 0.0, 0.002) << "the stored UI size";
}
