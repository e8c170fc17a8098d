/*
 * Counts live processors; when the last one leaves, it stops and empties the update-check slot
 * under jobsMutex and counts that release.
 */
#include "services/SharedWorkers.h"

namespace orbel::online
{

std::atomic<int> instanceCount{0};
std::unique_ptr<Job> updateCheckSlot;

namespace
{
constexpr int jobStopTimeoutMs = 6000;
std::atomic<juce::uint64> releases{0};

void stopSlot(std::unique_ptr<Job>& slot)
{
    if (slot == nullptr)
        return;

    slot->stopAndWait(jobStopTimeoutMs);
    slot.reset();
}
} // namespace

void releaseSharedWorkers()
{
    // fetch_sub returns the old value, so only the call that takes the count from 1 to 0 goes on.
    if (instanceCount.fetch_sub(1) != 1)
        return;

    const std::lock_guard<std::mutex> lock(jobsMutex);
    ++releases;
    stopSlot(updateCheckSlot);
}

juce::uint64 sharedWorkerReleases()
{
    return releases.load();
}

} // namespace orbel::online
