/*
 * Tests that a check waiting for the shared update slot still answers its request when its job
 * cannot start. There are two reasons a job cannot start: no new thread can be created, or the
 * last processor has gone and stopped the slot. holdTheSlot keeps updateCheckSlot busy so that
 * checkNow has to wait. Each test then frees or stops the slot and pumps the message loop until
 * the EditorLink shows an answer. Both tests expect no request to reach the server and the
 * could-not-check message to reach the link.
 */
#include "processor/SolkProcessor.h"
#include "services/EditorLink.h"
#include "services/SharedWorkers.h"
#include "services/UpdateChecker.h"

#include "UpdateTestSupport.h"

#include <pthread.h>

namespace orbel::online
{

namespace
{
// Both tests expect the link to show exactly this one message when the check never ran.
const juce::String couldNotCheckText =
    "Could not check for updates. Check the connection and try again later.";

// While it lives no new thread can start in this process: a new thread's default stack is larger than the
// address space, so the system refuses to create it.
class ThreadStartsFail
{
  public:
    // The current defaults are saved first so that the destructor can put them back; only threads
    // created while this object lives get the oversize stack.
    ThreadStartsFail()
    {
        pthread_getattr_default_np(&saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 47);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadStartsFail()
    {
        // Restores the defaults before destroying the attributes that pthread_getattr_default_np
        // filled in the constructor.
        pthread_setattr_default_np(&saved);
        pthread_attr_destroy(&saved);
    }
    // Copying is deleted so that the saved defaults are restored and destroyed exactly once.
    ThreadStartsFail(const ThreadStartsFail&) = delete;
    ThreadStartsFail& operator=(const ThreadStartsFail&) = delete;

  private:
    pthread_attr_t saved;
};

// What an editor's link to a checker showed.
struct LinkAnswers
{
    // The callbacks append to the arrays rather than overwrite them, so a test can check that
    // exactly one answer arrived.
    explicit LinkAnswers(UpdateChecker& checker) : link(checker)
    {
        link.onUpdateAvailable = [this](const UpdateInfo& info) { updates.add(info.latest); };
        link.onMessage = [this](const juce::String& message) { messages.add(message); };
    }

    // pumpUntil uses this as its stop condition: it becomes true on the first update or message,
    // whichever comes first.
    bool any() const { return !updates.isEmpty() || !messages.isEmpty(); }

    EditorLink link;
    juce::StringArray updates;
    juce::StringArray messages;
};

// Holds the update slot, as a check of another checker does, until asked to exit.
bool holdTheSlot(juce::WaitableEvent* leave = nullptr)
{
    // The loop ends when the slot's job is told to exit or when leave is signalled, polling each
    // millisecond; with no leave, only the exit request ends it.
    return runJob(updateCheckSlot,
                  [leave]
                  {
                      while (!juce::Thread::currentThreadShouldExit() && !(leave && leave->wait(1)))
                          juce::Thread::sleep(1);
                  });
}

class UpdateCheckStart : public UpdateServerTest
{
  protected:
    // The framework starts its timer thread from the message loop when the first timer starts; a test that
    // keeps new threads from starting must have it running first.
    static bool timerThreadRuns()
    {
        // Stops itself on the first tick, so a single callback is enough to prove that the timer
        // machinery is up.
        struct OneTick : juce::Timer
        {
            bool ticked = false;
            void timerCallback() override
            {
                ticked = true;
                stopTimer();
            }
        } tick;
        tick.startTimer(1);
        return pumpUntil([&] { return tick.ticked; });
    }
};
} // namespace

TEST_F(UpdateCheckStart, ARetryWhoseThreadCannotStartAnswersItsRequest)
{
    // Must come before ThreadStartsFail, because the timer thread could not start once thread
    // creation fails.
    ASSERT_TRUE(timerThreadRuns());
    serve(description("1.2.0"));
    UpdateChecker fresh;
    LinkAnswers answers(fresh);
    juce::WaitableEvent leave;
    ASSERT_TRUE(holdTheSlot(&leave));
    const auto requestsBefore = requestCount();

    answers.link.checkNow();
    // A busy slot shows that checkNow queued its start instead of running at once.
    ASSERT_TRUE(isBusy(updateCheckSlot)) << "the start waits for the slot";
    {
        const ThreadStartsFail noThreads;
        std::unique_ptr<Job> probe;
        // Proves that thread creation really fails inside this scope before the slot is freed.
        ASSERT_FALSE(runJob(probe, [] {})) << "threads can still start";

        // Freeing the slot makes the queued start try to create its thread while creation fails.
        leave.signal();
        ASSERT_TRUE(pumpUntil([&] { return answers.any(); })) << "the request was never answered";
    }

    EXPECT_EQ(answers.messages, juce::StringArray(couldNotCheckText));
    EXPECT_TRUE(answers.updates.isEmpty());
    EXPECT_EQ(fresh.state.load(), UpdateChecker::checkFailed);
    EXPECT_EQ(requestCount(), requestsBefore);
    EXPECT_EQ(lastLogLine(), "Update check failed: the check could not start");

    // With the default stack restored, a second request reaches the server and reports the served
    // 1.2.0.
    answers.messages.clear();
    answers.link.checkNow();
    ASSERT_TRUE(pumpUntil([&] { return answers.any(); }));
    EXPECT_EQ(answers.updates, juce::StringArray("1.2.0")) << "the next request is checked";
}

TEST_F(UpdateCheckStart, NoRetryStartsAfterTheLastProcessorHasGone)
{
    serve(description("1.2.0"));
    // No other processor may exist, so that resetting this one makes it the last to go.
    ASSERT_EQ(instanceCount.load(), 0) << "no processor lives outside this test";
    auto processor = std::make_unique<SolkProcessor>();
    UpdateChecker fresh;
    LinkAnswers answers(fresh);
    // No leave event: only the exit request from the last processor's teardown ends this hold.
    ASSERT_TRUE(holdTheSlot());
    const auto requestsBefore = requestCount();

    answers.link.checkNow();
    ASSERT_TRUE(isBusy(updateCheckSlot)) << "the start waits for the slot";
    processor.reset();
    ASSERT_TRUE(updateCheckSlot == nullptr) << "the last processor stopped the slot's job";

    ASSERT_TRUE(pumpUntil([&] { return answers.any(); })) << "the request was never answered";
    // The queued start answered without creating a new job in the slot.
    EXPECT_TRUE(updateCheckSlot == nullptr) << "a job started after the last processor had gone";
    EXPECT_EQ(requestCount(), requestsBefore);
    EXPECT_EQ(answers.messages, juce::StringArray(couldNotCheckText));
    EXPECT_TRUE(answers.updates.isEmpty());
}

} // namespace orbel::online
