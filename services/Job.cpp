#include "services/Job.h"

namespace orbel::online
{

std::mutex jobsMutex;

Job::Job(std::function<void()> workToRun) : juce::Thread("SOLK online"), work(std::move(workToRun)) {}

Job::~Job()
{
    stopAndWait(-1);
}

void Job::run()
{
    if (work)
        work();
}

void Job::stopAndWait(int timeoutMs)
{
    signalThreadShouldExit();

    // A job that misses the timeout is still waited for: killing it could leave locks held and the job's
    // objects half-destroyed. Its fetch ends at its own deadline once asked to exit.
    if (!waitForThreadToExit(timeoutMs))
        waitForThreadToExit(-1);
}

bool runJob(std::unique_ptr<Job>& slot, std::function<void()> work, const std::function<bool()>& mayStart)
{
    std::unique_lock<std::mutex> lock(jobsMutex);

    if ((slot != nullptr && slot->isThreadRunning()) || (mayStart && !mayStart()))
    {
        lock.unlock();
        work = nullptr;
        return false;
    }

    auto previous = std::move(slot);
    slot = std::make_unique<Job>(std::move(work));
    previous.reset();

    if (slot->startThread())
        return true;

    slot.reset();
    return false;
}

bool isBusy(const std::unique_ptr<Job>& slot)
{
    const std::lock_guard<std::mutex> lock(jobsMutex);
    return slot != nullptr && slot->isThreadRunning();
}

} // namespace orbel::online
