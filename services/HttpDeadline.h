#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orbel::online
{

// One deadline for a whole request, over every stream it opens (one per redirect hop): the stream being
// watched is cancelled when the deadline passes or when the thread that created the deadline is asked to
// exit, so that a blocking connect or read returns.
class HttpDeadline
{
  public:
    explicit HttpDeadline(int deadlineMs);
    ~HttpDeadline();

    // Whether the deadline has cancelled the request (the answer is then incomplete).
    bool expired() const { return cancelled.load(); }

    // Watches one stream for as long as it lives; a stream watched after the deadline is cancelled at once.
    class Watch
    {
      public:
        Watch(HttpDeadline& deadline, juce::WebInputStream& stream);
        ~Watch();

        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

      private:
        HttpDeadline& owner;
    };

    HttpDeadline(const HttpDeadline&) = delete;
    HttpDeadline& operator=(const HttpDeadline&) = delete;

  private:
    void watch(juce::Thread* reader, std::chrono::steady_clock::time_point deadline);
    void setStream(juce::WebInputStream* stream);

    std::mutex mutex;
    std::condition_variable wake;
    juce::WebInputStream* current = nullptr;
    bool finished = false;
    std::atomic<bool> cancelled{false};
    std::thread watcher;
};

} // namespace orbel::online
