/*
 * A watcher thread waits on a condition variable until the deadline, polling the creating thread's
 * exit flag, and cancels whichever stream a Watch has registered; the destructor sets finished and
 * joins it, so the watcher never outlives the object.
 */
#include "services/HttpDeadline.h"

#include <system_error>

namespace orbel::online
{

namespace
{
constexpr auto exitPollInterval = std::chrono::milliseconds(50);
}

HttpDeadline::HttpDeadline(int deadlineMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    try
    {
        // The reader is the constructing thread, captured here because the watcher runs elsewhere;
        // it is null when that is no juce::Thread.
        watcher = std::thread([this, reader = juce::Thread::getCurrentThread(), deadline]
                              { watch(reader, deadline); });
    }
    catch (const std::system_error&)
    {
        // Without a watcher nothing would bound the request, so it does not start.
        cancelled = true;
    }
}

HttpDeadline::~HttpDeadline()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    wake.notify_all();

    if (watcher.joinable())
        watcher.join();
}

HttpDeadline::Watch::Watch(HttpDeadline& deadline, juce::WebInputStream& stream) : owner(deadline)
{
    owner.setStream(&stream);
}

HttpDeadline::Watch::~Watch()
{
    owner.setStream(nullptr);
}

void HttpDeadline::setStream(juce::WebInputStream* stream)
{
    const std::lock_guard<std::mutex> lock(mutex);
    current = stream;
    if (current != nullptr && cancelled)
        current->cancel();
}

void HttpDeadline::watch(juce::Thread* reader, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex);

    while (!finished)
    {
        const bool exitRequested = reader != nullptr && reader->threadShouldExit();

        if (exitRequested || std::chrono::steady_clock::now() >= deadline)
        {
            // Set before the cancel, so expired() reports it and a later setStream cancels its
            // stream too.
            cancelled = true;
            if (current != nullptr)
                current->cancel();
            return;
        }

        // Waking at least every 50 ms lets an exit request be seen, since nothing notifies the
        // wait when one is made.
        wake.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + exitPollInterval));
    }
}

} // namespace orbel::online
