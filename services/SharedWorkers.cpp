#include "services/SharedWorkers.h"

namespace orbel::online
{

std::atomic<int> instanceCount{0};
std::unique_ptr<Job> updateCheckSlot;

namespace
{
constexpr int jobStopTimeoutMs = 6000;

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
    if (instanceCount.fetch_sub(1) != 1)
        return;

    const std::lock_guard<std::mutex> lock(jobsMutex);
    stopSlot(updateCheckSlot);
}

} // namespace orbel::online
