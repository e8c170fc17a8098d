// The module's message loop with several instances in one process: a host's throwaway instance, made through
// a host that offers no extensions, never leaves a second loop running beside the one the host's main thread
// turns. The editors are driven through the X server on a private display (with-x-display.sh).
#include "HostXWindow.h"
#include "SolkInstance.h"
#include "ThreadsNamed.h"
#include "tests/support/QuietEditorSettings.h"
#include "tests/support/WaitFor.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The name the module gives the thread it runs the loop on when no host turns it.
constexpr const char* kOwnLoopThread = "SOLK CLAP loop";

// A thread takes its creator's name until it names itself, as the framework's timer thread does when the loop
// thread starts it: the count is read once it has settled at the expected one, or after a generous bound.
int threadsNamed(const std::string& name, int expected)
{
    int count = threadsNamedNow(name);
    waiting::waitFor(
        "the count of threads named " + name + " to settle",
        [&] { return (count = threadsNamedNow(name)) == expected; }, waiting::sleepFor, waiting::defaultBound,
        10);
    return count;
}

using Size = std::array<std::uint32_t, 2>;

std::string text(Size size)
{
    return std::to_string(size[0]) + "x" + std::to_string(size[1]);
}

bool xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

enum class Step
{
    throwawayUp,
    throwawayDown,
    firstUp,
    secondUp,
    secondDown,
};

struct Order
{
    const char* what;
    // Each step with the number of loop threads of the module's own after it.
    std::vector<std::pair<Step, int>> steps;
};

void PrintTo(const Order& order, std::ostream* out)
{
    *out << order.what;
}

// How hosts were seen to make and drop a throwaway instance around the instances a user adds; each order
// ends with two instances whose hosts turn the loop.
const Order kOrders[] = {
    {"a throwaway made and destroyed before the first instance",
     {{Step::throwawayUp, 1}, {Step::throwawayDown, 0}, {Step::firstUp, 0}, {Step::secondUp, 0}}},
    {"a throwaway made before the first instance and destroyed after it",
     {{Step::throwawayUp, 1}, {Step::firstUp, 0}, {Step::throwawayDown, 0}, {Step::secondUp, 0}}},
    {"a throwaway made and destroyed while the first instance lives",
     {{Step::firstUp, 0}, {Step::throwawayUp, 0}, {Step::throwawayDown, 0}, {Step::secondUp, 0}}},
    {"the only instance a host turns the loop for removed while a throwaway lives",
     {{Step::secondUp, 0},
      {Step::throwawayUp, 0},
      {Step::secondDown, 1},
      {Step::firstUp, 0},
      {Step::throwawayDown, 0},
      {Step::secondUp, 0}}},
};

class SolkClapMessageLoop : public testing::TestWithParam<Order>
{
  protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (with-x-display.sh)";
        ASSERT_TRUE(writeQuietEditorSettings());
        ASSERT_EQ(threadsNamed(kOwnLoopThread, 0), 0) << "a loop thread left by an earlier test";
    }

    void take(Step step)
    {
        switch (step)
        {
        case Step::throwawayUp:
            throwaway = std::make_unique<SolkInstance>(kNoExtensions);
            break;
        case Step::throwawayDown:
            throwaway.reset();
            break;
        case Step::firstUp:
            first = std::make_unique<SolkInstance>();
            break;
        case Step::secondUp:
            second = std::make_unique<SolkInstance>();
            break;
        case Step::secondDown:
            second.reset();
            break;
        }
    }

    void pumpBoth(int milliseconds) { pumpTogether({&first->host, &second->host}, milliseconds); }

    std::unique_ptr<SolkInstance> throwaway, first, second;
};

const char* stepName(Step step)
{
    switch (step)
    {
    case Step::throwawayUp:
        return "throwaway made";
    case Step::throwawayDown:
        return "throwaway destroyed";
    case Step::firstUp:
        return "first instance made";
    case Step::secondUp:
        return "second instance made";
    case Step::secondDown:
        return "second instance destroyed";
    }
    return "";
}

// One open editor in a window of the host's, placed on the screen so that no other window covers it.
struct OpenEditor
{
    OpenEditor(SolkInstance& instance, int screenY) : solk(instance)
    {
        window.moveTo(0, screenY);
        gui = openEditorIn(window, solk);
    }
    ~OpenEditor()
    {
        if (gui != nullptr)
            gui->destroy(solk.plugin);
    }

    Size reported() const
    {
        Size size{};
        EXPECT_TRUE(gui->getSize(solk.plugin, &size[0], &size[1]));
        return size;
    }
    Size onScreen() const { return windowSize(window.display, onlyChildOf(window.display, window.window)); }

    SolkInstance& solk;
    HostWindow window;
    const clapabi::PluginGui* gui = nullptr;
};

// Drags the editor's corner grip with the real pointer by the given distance, the loop turned between steps
// as a hand takes its time.
void dragGrip(const OpenEditor& editor, int dx, int dy, const std::function<void(int)>& runFor)
{
    const auto [x, y] = editor.window.screenPosition();
    const auto size = editor.reported();
    const int gripX = x + static_cast<int>(size[0]) - 6, gripY = y + static_cast<int>(size[1]) - 6;
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(gripX) + " " + std::to_string(gripY)));
    runFor(150);
    ASSERT_TRUE(xdotool("mousedown 1"));
    runFor(150);
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(gripX + dx * step / 4) + " " +
                            std::to_string(gripY + dy * step / 4)));
        runFor(100);
    }
    ASSERT_TRUE(xdotool("mouseup 1"));
    runFor(300);
}
} // namespace

TEST_P(SolkClapMessageLoop, OneLoopOnTheHostsThreadAndBothEditorsFollowTheirSizes)
{
    const auto& order = GetParam();
    SCOPED_TRACE(order.what);
    for (const auto& [step, loopThreads] : order.steps)
    {
        take(step);
        if (throwaway != nullptr)
            ASSERT_TRUE(throwaway->ok());
        EXPECT_EQ(threadsNamed(kOwnLoopThread, loopThreads), loopThreads) << "after: " << stepName(step);
    }
    ASSERT_TRUE(first != nullptr && first->ok() && second != nullptr && second->ok());

    OpenEditor top(*first, 0), bottom(*second, 500);
    ASSERT_NE(top.gui, nullptr);
    ASSERT_NE(bottom.gui, nullptr);
    const auto runFor = [this](int ms) { pumpBoth(ms); };
    for (auto* editor : {&top, &bottom})
        ASSERT_TRUE(waiting::waitFor(
            "the editor's window inside the host's", [&] { return editor->onScreen() == editor->reported(); },
            runFor));
    EXPECT_EQ(threadsNamed(kOwnLoopThread, 0), 0) << "with both editors open";

    // The host's own sizes, asked for in turn.
    for (const Size asked : {Size{750, 254}, Size{1100, 373}, Size{1000, 339}})
        for (auto* editor : {&top, &bottom})
        {
            Size size = asked;
            ASSERT_TRUE(editor->gui->adjustSize(editor->solk.plugin, &size[0], &size[1]));
            EXPECT_TRUE(editor->gui->setSize(editor->solk.plugin, size[0], size[1]));
            EXPECT_TRUE(waiting::waitFor(
                "the editor and its window on the screen at " + text(size),
                [&] { return editor->reported() == size && editor->onScreen() == size; }, runFor))
                << "reported " << text(editor->reported()) << ", on the screen " << text(editor->onScreen());
        }

    // The corner grip, dragged through the X server: the editor takes a smaller size and asks its host
    // for it.
    for (auto* editor : {&top, &bottom})
    {
        const auto before = editor->reported();
        const int requestsBefore = editor->solk.host.resizeRequests;
        dragGrip(*editor, -200, -68, runFor);
        EXPECT_TRUE(waiting::waitFor(
            "the editor to follow the grip", [&] { return editor->reported()[0] < before[0] - 150; }, runFor))
            << "the grip was not followed: " << text(editor->reported());
        EXPECT_TRUE(waiting::waitFor(
            "the host asked for the size", [&] { return editor->solk.host.resizeRequests > requestsBefore; },
            runFor))
            << "the host was not asked for the size";
        EXPECT_TRUE(waiting::waitFor(
            "the editor's window on the screen at the size it took",
            [&] { return editor->onScreen() == editor->reported(); }, runFor))
            << "reported " << text(editor->reported()) << ", on the screen " << text(editor->onScreen());
    }
    EXPECT_EQ(threadsNamed(kOwnLoopThread, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, SolkClapMessageLoop, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<Order>& info)
                         { return "order" + std::to_string(info.index); });
