#include "wrappers/clap/ClapEventLoop.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <utility>

namespace juce
{
// The framework's Linux run loop: dispatches one batch of ready messages and file-descriptor callbacks.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace solkclap::EventLoop
{
namespace
{
// Bounds one dispatch call, so that a message that keeps posting itself cannot hold the host's thread.
constexpr int kMaxMessagesPerDispatch = 256;
constexpr int kThreadStopTimeoutMs = 4000;

class OwnMessageThread : public juce::Thread
{
  public:
    // Linux keeps 15 bytes of a thread's name and refuses a longer one.
    OwnMessageThread() : juce::Thread("SOLK CLAP loop") {}

    void start()
    {
        startThread();
        started.wait(10000);
    }

    void stop()
    {
        signalThreadShouldExit();
        juce::MessageManager::callAsync([] {}); // wakes the blocking dispatch below
        stopThread(kThreadStopTimeoutMs);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

  private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        while (!threadShouldExit())
            juce::dispatchNextMessageOnSystemQueue(false);
    }

    juce::WaitableEvent started;
};

std::mutex lifetimeMutex;
int users = 0;
int hostDriven = 0;
int needingOwnThread = 0;
// Counted with the framework's other initialisers, so a process that already runs the framework keeps it.
// Both are let go only when the last instance goes, never by the process's exit: a host may exit with
// instances alive (an error path, a crash handler), and the framework's own statics, which its shutdown
// would use, are destroyed by then.
juce::ScopedJuceInitialiser_GUI* framework = nullptr;
OwnMessageThread* ownThread = nullptr;

void count(Driver driver, int change)
{
    if (driver == Driver::host)
        hostDriven += change;
    else if (driver == Driver::ownThread)
        needingOwnThread += change;
}

// Called with lifetimeMutex held, on the host's main thread.
void settleLoopThread()
{
    const bool wanted = needingOwnThread > 0 && hostDriven == 0;
    if (wanted && ownThread == nullptr)
    {
        ownThread = new OwnMessageThread();
        ownThread->start();
    }
    else if (!wanted && ownThread != nullptr)
    {
        ownThread->stop();
        delete std::exchange(ownThread, nullptr);
    }
}
} // namespace

void acquire()
{
    const std::lock_guard<std::mutex> lock(lifetimeMutex);
    if (users++ == 0)
        framework = new juce::ScopedJuceInitialiser_GUI();
}

void addDriver(Driver driver)
{
    const std::lock_guard<std::mutex> lock(lifetimeMutex);
    count(driver, 1);
    settleLoopThread();
}

void release(Driver driver)
{
    const std::lock_guard<std::mutex> lock(lifetimeMutex);
    count(driver, -1);
    settleLoopThread();
    if (--users == 0)
        delete std::exchange(framework, nullptr);
}

void dispatchPending()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return;
    for (int i = 0; i < kMaxMessagesPerDispatch; ++i)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            break;
}

void callOnMessageThread(const std::function<void()>& fn)
{
    auto* manager = juce::MessageManager::getInstance();
    if (manager->isThisTheMessageThread())
    {
        fn();
        return;
    }
    manager->callFunctionOnMessageThread(
        [](void* context) -> void*
        {
            (*static_cast<const std::function<void()>*>(context))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&fn));
}

} // namespace solkclap::EventLoop
