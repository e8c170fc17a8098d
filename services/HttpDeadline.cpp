#include "services/HttpDeadline.h"

#include <system_error>

namespace orbel::online
{

namespace
{
constexpr auto exitPollInterval = std::chrono::milliseconds(50);
}

HttpDeadline::HttpDeadline(juce::WebInputStream& streamToWatch, int deadlineMs) : stream(streamToWatch)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    try
    {
        watcher = std::thread([this, reader = juce::Thread::getCurrentThread(), deadline]
                              { watch(reader, deadline); });
    }
    catch (const std::system_error&)
    {
        // Without a watcher nothing would bound the request, so it does not start.
        cancelled = true;
        stream.cancel();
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

void HttpDeadline::watch(juce::Thread* reader, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex);

    while (!finished)
    {
        const bool exitRequested = reader != nullptr && reader->threadShouldExit();

        if (exitRequested || std::chrono::steady_clock::now() >= deadline)
        {
            cancelled = true;
            stream.cancel();
            return;
        }

        wake.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + exitPollInterval));
    }
}

} // namespace orbel::online
