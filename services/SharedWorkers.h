#pragma once

#include <atomic>

namespace orbel::online
{

// Live processors that keep the background job threads.
extern std::atomic<int> instanceCount;

// Lowers instanceCount; the call that brings it to zero stops the job threads.
void releaseSharedWorkers();

// Counts one processor for the job threads for as long as it lives.
struct SharedWorkersRegistration
{
    SharedWorkersRegistration() { instanceCount.fetch_add(1); }
    ~SharedWorkersRegistration() { releaseSharedWorkers(); }
    SharedWorkersRegistration(const SharedWorkersRegistration&) = delete;
    SharedWorkersRegistration& operator=(const SharedWorkersRegistration&) = delete;
};

} // namespace orbel::online
