#pragma once

#include "services/Job.h"

#include <atomic>
#include <memory>

namespace orbel::online
{

// Live processors that keep the background job threads.
extern std::atomic<int> instanceCount;

// The job slot of the update check.
extern std::unique_ptr<Job> updateCheckSlot;

// Lowers instanceCount; the call that brings it to zero stops every slot's job (asking it to exit and
// waiting up to 6000 ms, then on until it has ended) and empties the slots.
void releaseSharedWorkers();

// How many times the last processor has gone (and the slots were emptied) in this process.
juce::uint64 sharedWorkerReleases();

// Counts one processor for the job threads for as long as it lives.
struct SharedWorkersRegistration
{
    SharedWorkersRegistration() { instanceCount.fetch_add(1); }
    ~SharedWorkersRegistration() { releaseSharedWorkers(); }
    SharedWorkersRegistration(const SharedWorkersRegistration&) = delete;
    SharedWorkersRegistration& operator=(const SharedWorkersRegistration&) = delete;
};

} // namespace orbel::online
