#pragma once

#include "services/HttpFetch.h"
#include "services/UpdateInfo.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace orbel::online
{

// Fetches the signed update description on the update job slot, keeps the result and broadcasts a change
// (on the message thread) after every finished check. Automatic checks happen at most once per process and
// once per 24 hours; a check the user asks for always goes to the server.
class UpdateChecker : public juce::ChangeBroadcaster
{
  public:
    enum State
    {
        notChecked = 0,
        upToDate = 1,
        updateAvailableState = 2,
        checkFailed = 3
    };

    UpdateChecker();
    // Waits for a check of this checker that is still running.
    ~UpdateChecker() override;

    FetchFunction fetch = httpFetch;
    juce::String currentVersion = "1.0.1";
    std::atomic<bool> autoCheckStarted{false};
    std::atomic<int> state{notChecked};

    // The automatic check: once per process, when the setting "checkForUpdates" is on. A check that is
    // already running stands in for it.
    void checkIfDue();

    // A check that ignores the 24-hour rule. When a check is already running, this one runs right after it
    // on the same job, so the request is never lost. Returns at once, also while the slot's previous job is
    // still leaving its thread (the job then starts from a timer on the message thread). Returns a request
    // number that answeredRequests() reaches once the check made for it has finished (before its change
    // message), or 0 when no job could start. A start retried from the timer that cannot start its thread,
    // or that comes after the last processor has gone, answers the request as a failed check.
    juce::uint64 requestCheck();
    bool checkNow() { return requestCheck() != 0; }
    juce::uint64 answeredRequests() const { return answered.load(); }

    // The check itself, on the job thread; returns whether a newer version is known.
    bool run(bool force);

    UpdateInfo getInfo() const;
    bool isUpdateAvailable() const;

    // True once per version (across processes, through the setting "criticalShown_" + version) for an
    // available critical update; records it as shown.
    bool shouldShowCriticalOnce();

    bool isAutoCheckEnabled() const;
    void setAutoCheckEnabled(bool enabled);

  private:
    // Never waits: when the slot is still held by a job that is leaving, the start is retried from a timer.
    bool startJob(bool automatic);
    bool tryStartJob(bool automatic, const std::function<bool()>& mayStart = {});
    void retryStart();
    // A start that was given up answers every request still waiting: the check failed.
    void answerUnstartedChecks();
    void serveChecks(bool automatic);
    void storeResult(const UpdateInfo& found, bool newer);

    mutable std::mutex infoMutex;
    UpdateInfo info;
    bool updateAvailable = false;

    struct RetryTimer : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    };

    std::mutex requestMutex;
    bool jobActive = false;
    bool retryPending = false;
    bool retryAutomatic = false;
    juce::uint64 retryGeneration = 0;
    juce::uint64 retryReleases = 0;
    RetryTimer startRetry;
    juce::uint64 requested = 0;
    std::atomic<juce::uint64> answered{0};
};

// The process-wide checker.
UpdateChecker& updateChecker();

} // namespace orbel::online
