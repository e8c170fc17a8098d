/*
 * Runs update checks on the shared update job slot, keeps the last result, and broadcasts a change
 * after each check. Requests are counted in requested and answered. jobActive, under requestMutex,
 * says whether a job or a pending timer retry will still serve them. A running job loops until
 * every counted request is answered, so a request that arrives mid-check is served on the same
 * job. When the slot is briefly held by a leaving job, the start moves to a timer. That timer
 * start gives up, and fails the waiting requests, once the shared workers have been released.
 */
#include "services/UpdateChecker.h"

#include "services/BoundedJson.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/SharedWorkers.h"
#include "services/UpdateSignature.h"
#include "services/UpdateSource.h"
#include "services/UpdateVersion.h"

namespace orbel::online
{

namespace
{
// 24 × 60 × 60 × 1000 = 86,400,000 ms.
constexpr juce::int64 automaticCheckIntervalMs = 24 * 60 * 60 * 1000;
constexpr int connectionTimeoutMs = 5000;
// How often a start tries again while the slot's previous job is leaving its thread.
constexpr int jobStartRetryMs = 10;

bool namesThisProduct(const juce::var& document)
{
    return document["product"].toString() == "SOLK";
}

// The signed description of this product in text, or a void var with why in failure.
juce::var acceptedDescription(const juce::String& text, juce::String& failure)
{
    if (text.isEmpty())
    {
        failure = lastFetchFailure().isNotEmpty() ? lastFetchFailure() : juce::String("empty answer");
        return {};
    }
    const auto document = parseBoundedJson(text);
    if (document.getDynamicObject() == nullptr)
        failure = "the answer is not a JSON object, or nests too deeply";
    else if (!verifySignature(document, updatePublicKey()))
        failure = "the signature does not verify";
    else if (!namesThisProduct(document))
        failure = "the description names another product";
    return failure.isEmpty() ? document : juce::var();
}

void writeSetting(const juce::String& key, const juce::var& value)
{
    auto* file = settings::get();
    file->setValue(key, value);
    file->saveIfNeeded();
}
} // namespace

UpdateChecker::UpdateChecker()
{
    startRetry.onTick = [this] { retryStart(); };
}

UpdateChecker::~UpdateChecker()
{
    // The timer stops first so no retry can start a job now. A pending retry holds jobActive
    // without any job running, so the flag is cleared here, or the wait below would never end.
    startRetry.stopTimer();
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        if (retryPending)
            jobActive = false;
        retryPending = false;
    }

    // Polls until serveChecks clears jobActive, because the job still calls into this object until
    // then.
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock(requestMutex);
            if (!jobActive)
                return;
        }
        juce::Thread::sleep(1);
    }
}

void UpdateChecker::checkIfDue()
{
    // When the setting is off, the check returns before the exchange, so a later call after
    // enabling it can still start the process's one automatic check.
    if (!isAutoCheckEnabled() || autoCheckStarted.exchange(true))
        return;

    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        if (jobActive)
            return;
        // Setting jobActive before starting means a concurrent requestCheck only counts its
        // request and leaves serving it to this job.
        jobActive = true;
    }

    if (!startJob(true))
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        jobActive = false;
    }
}

juce::uint64 UpdateChecker::requestCheck()
{
    juce::uint64 ticket = 0;
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        // Tickets start at 1, so 0 stays free to mean "not started". If a job is active, its
        // serveChecks loop reads the new count after its current pass.
        ticket = ++requested;
        if (jobActive)
            return ticket;
        jobActive = true;
    }

    if (startJob(false))
        return ticket;

    const std::lock_guard<std::mutex> lock(requestMutex);
    jobActive = false;
    // The request stays counted, so a later job that serves requests up to requested answers it
    // too.
    return 0;
}

bool UpdateChecker::tryStartJob(bool automatic, const std::function<bool()>& mayStart)
{
    return runJob(
        updateCheckSlot, [this, automatic] { serveChecks(automatic); }, mayStart);
}

// Called only when no job of this checker is active. A previous job may still be leaving its thread (it has
// made its last use of this checker), so the slot can refuse for a moment, longer on a loaded machine: the
// start is then retried from a timer instead of waiting here on the message thread.
bool UpdateChecker::startJob(bool automatic)
{
    if (tryStartJob(automatic))
        return true;

    // The slot refused but is no longer busy, so the previous job left in between and a second try
    // is made at once.
    if (!isBusy(updateCheckSlot))
        return tryStartJob(automatic); // it left in between

    const std::lock_guard<std::mutex> lock(requestMutex);
    // The generation lets a retry tick tell whether a newer start has been scheduled since it read
    // the retry state.
    ++retryGeneration;
    retryAutomatic = automatic;
    // A later change in the release count means the last processor has gone, and the retry gives
    // up instead of starting a job.
    retryReleases = sharedWorkerReleases();
    retryPending = true;
    startRetry.startTimer(jobStartRetryMs);
    // True because the retry now owns jobActive and will either start the job or answer the
    // requests as failed.
    return true;
}

void UpdateChecker::retryStart()
{
    juce::uint64 generation = 0;
    juce::uint64 releasesSeen = 0;
    bool automatic = false;
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        if (!retryPending)
        {
            startRetry.stopTimer();
            return;
        }
        generation = retryGeneration;
        automatic = retryAutomatic;
        releasesSeen = retryReleases;
    }

    // Once the last processor has gone the module may be unloaded at any moment: no job starts then.
    const auto stillServing = [releasesSeen] { return sharedWorkerReleases() == releasesSeen; };
    const bool started = tryStartJob(automatic, stillServing);
    // Still refused, but the slot is busy and the module is still served: the timer keeps ticking
    // and tries again.
    if (!started && stillServing() && isBusy(updateCheckSlot))
        return;

    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        if (generation != retryGeneration)
            return; // the started job has finished and a newer start is waiting in its turn
        retryPending = false;
        startRetry.stopTimer();
        if (started)
            return;
    }
    // Reached when the thread could not start or the shared workers were released: the waiting
    // requests fail.
    answerUnstartedChecks();
}

void UpdateChecker::answerUnstartedChecks()
{
    bool unanswered = false;
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        jobActive = false;
        // With requested 3 and answered 2, answered becomes 3, the state becomes checkFailed, and
        // one change message goes out.
        unanswered = answered.load() < requested;
        if (unanswered)
        {
            state = checkFailed;
            answered = requested;
        }
    }

    if (!unanswered)
        return;
    appendLogLine("Update check failed: the check could not start");
    sendChangeMessage();
}

void UpdateChecker::serveChecks(bool automatic)
{
    // The automatic pass keeps the 24-hour rule and answers no ticket, so forced checks still
    // follow for any waiting requests.
    if (automatic)
        run(false);

    for (;;)
    {
        juce::uint64 target = 0;
        {
            const std::lock_guard<std::mutex> lock(requestMutex);
            // Requests that arrive during run(true) are above this snapshot and are served by the
            // next pass.
            target = requested;
        }

        if (answered.load() < target)
        {
            run(true);
            // answered is raised before the change message, so listeners already see their ticket
            // reached.
            answered = target;
        }

        sendChangeMessage();

        const std::lock_guard<std::mutex> lock(requestMutex);
        // jobActive is cleared under the same lock requestCheck takes, so each new request is
        // either seen here or starts a new job.
        if (requested <= answered.load())
        {
            jobActive = false;
            return;
        }
    }
}

bool UpdateChecker::run(bool force)
{
    const auto now = juce::Time::currentTimeMillis();

    if (!force)
    {
        // A missing setting reads as 0, so the first check always fetches.
        const auto last = settings::get()->getValue("lastUpdateCheck", "0").getLargeIntValue();
        if (now - last < automaticCheckIntervalMs)
            return isUpdateAvailable();
    }

    // The time is stored before the fetch, so a failed fetch also counts toward the 24 hours.
    writeSetting("lastUpdateCheck", juce::String(now));

    forgetFetchFailure();
    // Without a fetch function the text is empty, and acceptedDescription reports the last fetch
    // failure or "empty answer".
    const auto text = fetch ? fetch(updateDescriptionUrl(), {}, connectionTimeoutMs) : juce::String();
    juce::String failure;
    const auto document = acceptedDescription(text, failure);

    if (failure.isNotEmpty())
    {
        appendLogLine("Update check failed: " + failure);
        state = checkFailed;
        // A failure leaves the stored info and flag from the previous successful check.
        return isUpdateAvailable();
    }

    const auto found = updateInfoFrom(document);
    // "1.0.2" against "1.0.1" compares as 1, so it is newer. An empty latest is never newer.
    const bool newer = found.latest.isNotEmpty() && compareVersions(found.latest, currentVersion) > 0;
    storeResult(found, newer);
    state = newer ? updateAvailableState : upToDate;
    return newer;
}

void UpdateChecker::storeResult(const UpdateInfo& found, bool newer)
{
    const std::lock_guard<std::mutex> lock(infoMutex);
    updateAvailable = newer;
    // When nothing newer was found, info is emptied, so getInfo's latest is empty and the badge
    // stays hidden.
    info = newer ? found : UpdateInfo{};
}

UpdateInfo UpdateChecker::getInfo() const
{
    const std::lock_guard<std::mutex> lock(infoMutex);
    return info;
}

bool UpdateChecker::isUpdateAvailable() const
{
    const std::lock_guard<std::mutex> lock(infoMutex);
    return updateAvailable;
}

bool UpdateChecker::shouldShowCriticalOnce()
{
    const auto current = getInfo();

    if (!isUpdateAvailable() || !current.critical)
        return false;

    // The key carries the version, so a later critical version is shown again.
    const auto key = "criticalShown_" + current.latest;
    if (settings::get()->getBoolValue(key, false))
        return false;

    writeSetting(key, true);
    return true;
}

bool UpdateChecker::isAutoCheckEnabled() const
{
    return settings::get()->getBoolValue("checkForUpdates", true);
}

void UpdateChecker::setAutoCheckEnabled(bool enabled)
{
    writeSetting("checkForUpdates", enabled);
}

UpdateChecker& updateChecker()
{
    // A function-local static, built on the first call and destroyed at exit.
    static UpdateChecker checker;
    return checker;
}

} // namespace orbel::online
