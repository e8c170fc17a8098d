#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>

namespace orbel::online
{

// A named background thread that runs one function once. It is never destroyed while the function runs and
// never killed: destruction asks the thread to exit and waits for it.
class Job : public juce::Thread
{
  public:
    explicit Job(std::function<void()> work);
    ~Job() override;

    void run() override;

    // Asks the function to finish (it sees threadShouldExit) and waits until the thread has ended.
    void stopAndWait(int timeoutMs);

  private:
    std::function<void()> work;
};

// Guards every job slot.
extern std::mutex jobsMutex;

// Starts work on a new job thread in slot. Refuses (false, work dropped uncalled) while the slot's previous
// job still runs, when mayStart (asked under jobsMutex) says no, or when no thread can be started; a finished
// previous job is deleted.
bool runJob(std::unique_ptr<Job>& slot, std::function<void()> work,
            const std::function<bool()>& mayStart = {});

// Whether the slot holds a job whose thread is still running.
bool isBusy(const std::unique_ptr<Job>& slot);

} // namespace orbel::online
