#include "services/ChildReaper.h"

#include <juce_events/juce_events.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orbel::desktop
{
namespace
{
struct Child
{
    pid_t pid;
    std::function<void(bool)> onExit;
};

struct Finished
{
    std::function<void(bool)> onExit;
    bool exitedWithZero;
};

// A host that takes its children's status itself (SIGCHLD ignored, or a handler that reaps every child)
// leaves nothing to collect (ECHILD). The child did start, and a status that cannot be had is no failure:
// only a real non-zero exit, or death by a signal, is.
bool endedWell(pid_t result, pid_t pid, int status)
{
    if (result == pid)
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result < 0 && errno == ECHILD;
}

// Looks at each child without blocking (waitpid on its own id only, so the host's other children are left
// alone) and moves the ended ones out.
std::vector<Finished> takeFinished(std::vector<Child>& children)
{
    std::vector<Finished> finished;
    for (auto child = children.begin(); child != children.end();)
    {
        int status = 0;
        const pid_t result = waitpid(child->pid, &status, WNOHANG);
        if (result == 0 || (result < 0 && errno == EINTR))
        {
            ++child;
            continue;
        }
        finished.push_back({std::move(child->onExit), endedWell(result, child->pid, status)});
        child = children.erase(child);
    }
    return finished;
}

class Reaper
{
  public:
    ~Reaper()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void add(pid_t pid, std::function<void(bool)> onExit)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            children.push_back({pid, std::move(onExit)});
            if (!thread.joinable())
                thread = std::thread([this] { run(); });
        }
        wake.notify_all();
    }

  private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping)
        {
            if (children.empty())
            {
                wake.wait(lock, [this] { return stopping || !children.empty(); });
                continue;
            }
            auto finished = takeFinished(children);
            lock.unlock();
            for (auto& child : finished)
                reportLater(child.onExit, child.exitedWithZero);
            lock.lock();
            // Polled: a blocking wait could not be interrupted when the module is unloaded.
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping; });
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Child> children;
    bool stopping = false;
    std::thread thread;
};

Reaper& reaper()
{
    static Reaper instance;
    return instance;
}
} // namespace

void reapLater(pid_t child, std::function<void(bool)> onExit)
{
    reaper().add(child, std::move(onExit));
}

void reportLater(const std::function<void(bool)>& onDone, bool value)
{
    if (onDone)
        juce::MessageManager::callAsync([onDone, value] { onDone(value); });
}
} // namespace orbel::desktop
