#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orbel::online
{

// Cancels a web stream when its deadline passes or when the thread that reads it is asked to exit, so that
// a blocking connect or read returns. The stream must outlive this object.
class HttpDeadline
{
  public:
    HttpDeadline(juce::WebInputStream& stream, int deadlineMs);
    ~HttpDeadline();

    // Whether the stream was cancelled (the answer is then incomplete).
    bool expired() const { return cancelled.load(); }

    HttpDeadline(const HttpDeadline&) = delete;
    HttpDeadline& operator=(const HttpDeadline&) = delete;

  private:
    void watch(juce::Thread* reader, std::chrono::steady_clock::time_point deadline);

    juce::WebInputStream& stream;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> cancelled{false};
    std::thread watcher;
};

} // namespace orbel::online
