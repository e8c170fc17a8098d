/*
 * Tests runJob, which starts a function on a thread kept in a std::unique_ptr<Job> slot, and the
 * shared registration that stops the shared update-check slot. A slot refuses new work while its
 * job runs, replaces a finished job with a new thread, and when destroyed asks its thread to exit
 * and waits for it. The helpers give a job that runs until asked to exit and a poll of isBusy
 * until a slot's job is done.
 */
#include "services/Job.h"
#include "services/SharedWorkers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace orbel::online
{

namespace
{
// Runs until its thread is asked to exit.
void untilAskedToExit()
{
    while (!juce::Thread::currentThreadShouldExit())
        juce::Thread::sleep(2);
}

void waitUntilFinished(const std::unique_ptr<Job>& slot)
{
    while (isBusy(slot))
        juce::Thread::sleep(1);
}
} // namespace

TEST(RunJob, RefusesWorkWhileTheSlotsJobRuns)
{
    std::unique_ptr<Job> slot;
    juce::WaitableEvent release;
    std::atomic<int> secondCalls{0};

    // The first job blocks until release is signalled, so the slot is still busy when the second
    // call is made.
    EXPECT_TRUE(runJob(slot, [&] { release.wait(-1); }));
    EXPECT_FALSE(runJob(slot, [&] { ++secondCalls; }));

    release.signal();
    waitUntilFinished(slot);
    EXPECT_EQ(secondCalls.load(), 0);
}

TEST(RunJob, ReplacesAFinishedJobWithANewThread)
{
    std::unique_ptr<Job> slot;
    auto firstWork = std::make_shared<int>(0);
    std::weak_ptr<int> firstWorkAlive = firstWork;

    // The function alone holds the shared int, so the weak pointer expires only once that function
    // object has been destroyed.
    ASSERT_TRUE(runJob(slot, [token = std::move(firstWork)] {}));
    waitUntilFinished(slot);

    std::atomic<bool> secondRan{false};
    ASSERT_TRUE(runJob(slot, [&] { secondRan = true; }));
    waitUntilFinished(slot);

    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(firstWorkAlive.expired()) << "the finished job and its function are deleted";
}

TEST(RunJob, DestroyingASlotWaitsForItsJobInsteadOfKillingIt)
{
    std::atomic<bool> finishedCleanly{false};
    {
        std::unique_ptr<Job> slot;
        // The slot goes out of scope while the job is still running; finishedCleanly being set
        // shows the function was asked to exit and ran to its end.
        ASSERT_TRUE(runJob(slot,
                           [&]
                           {
                               untilAskedToExit();
                               finishedCleanly = true;
                           }));
    }
    EXPECT_TRUE(finishedCleanly);
}

TEST(SharedWorkers, JobThreadsStopWhenTheLastProcessorGoes)
{
    ASSERT_EQ(instanceCount.load(), 0) << "no processor lives outside this test";
    auto first = std::make_unique<SharedWorkersRegistration>();
    auto second = std::make_unique<SharedWorkersRegistration>();
    EXPECT_EQ(instanceCount.load(), 2);

    // An update check of an earlier test may still be leaving its thread.
    waitUntilFinished(updateCheckSlot);
    std::atomic<bool> finishedCleanly{false};
    ASSERT_TRUE(runJob(updateCheckSlot,
                       [&]
                       {
                           untilAskedToExit();
                           finishedCleanly = true;
                       }));

    // One registration still lives, so the count stays above zero and the job keeps running.
    first.reset();
    EXPECT_TRUE(isBusy(updateCheckSlot)) << "another processor still lives";

    // The last registration going stops the job, waits for it and leaves the slot empty.
    second.reset();
    EXPECT_TRUE(finishedCleanly);
    EXPECT_EQ(updateCheckSlot, nullptr);

    std::atomic<bool> laterRan{false};
    ASSERT_TRUE(runJob(updateCheckSlot, [&] { laterRan = true; })) << "a later job starts from an empty slot";
    waitUntilFinished(updateCheckSlot);
    EXPECT_TRUE(laterRan);
}

} // namespace orbel::online
