#include "processor/Platform.h"

namespace marqen
{
namespace
{
constexpr double kMinimumWaitMs = 200.0;
constexpr double kWaitBlocks = 3.0;
constexpr double kWaitExtraMs = 5.0;
} // namespace

// Records an identity change inside an undo transaction, so undo and redo restore the preset bar too.
class Platform::IdentityAction : public juce::UndoableAction
{
  public:
    IdentityAction(Platform& p, PresetInfo from, PresetInfo to)
        : platform(p), before(std::move(from)), after(std::move(to))
    {
    }
    bool perform() override
    {
        platform.setPresetInfo(after, true);
        return true;
    }
    bool undo() override
    {
        platform.setPresetInfo(before, true);
        return true;
    }
    int getSizeInUnits() override { return 1; }

  private:
    Platform& platform;
    PresetInfo before, after;
};

void Platform::runOrDefer(std::function<void()> operation, bool wantFade)
{
    bool queued = false;
    {
        const juce::ScopedLock sl(lock);
        if (!deferred.empty() || (wantFade && isAudioActive()))
        {
            deferred.push_back(std::move(operation));
            queued = true;
        }
    }
    if (!queued)
    {
        const juce::ScopedLock serial(stateChangeLock);
        operation();
        return;
    }
    if (waitingForSilence)
        return;
    if (isAudioActive())
        beginWaitForSilence();
    else
        drainDeferred();
}

void Platform::beginWaitForSilence()
{
    waitGeneration = fader.requestedGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
    waitingForSilence = true;
    waitStartMs = nowMs();
    startTimer(waitingTimerMs);
}

void Platform::endWaitIfDue()
{
    const auto silent = static_cast<std::uint32_t>(fader.silentGeneration.load(std::memory_order_acquire));
    const auto reachedSilence =
        static_cast<std::int32_t>(silent - static_cast<std::uint32_t>(waitGeneration)) >= 0;
    const double patienceMs =
        std::max(kWaitBlocks * blockMs.load(std::memory_order_relaxed) + kWaitExtraMs, kMinimumWaitMs);
    if (reachedSilence || !isAudioActive() || nowMs() - waitStartMs > patienceMs)
        drainDeferred();
}

void Platform::drainDeferred()
{
    const juce::ScopedLock serial(stateChangeLock);
    for (;;)
    {
        std::function<void()> operation;
        {
            const juce::ScopedLock sl(lock);
            if (deferred.empty())
                break;
            operation = std::move(deferred.front());
            deferred.pop_front();
        }
        operation();
    }
    finishWait();
}

void Platform::finishWait()
{
    if (!waitingForSilence)
        return;
    // Published after the operations have set the parameters; the audio thread reads it at block start.
    fader.appliedGeneration.store(waitGeneration, std::memory_order_release);
    waitingForSilence = false;
    startTimer(idleTimerMs);
}

void Platform::load(const Target& target)
{
    const bool changesSomething = countChangedParameters(state, target.values) > 0;
    runOrDefer([this, target] { applyPreset(target); }, changesSomething);
}

void Platform::applyPreset(const Target& target)
{
    const PresetInfo newIdentity{target.name, target.source, getCurrentSlot()};
    applyTarget(target.values, newIdentity, "Preset: " + target.name);
}

void Platform::applyTarget(const juce::NamedValueSet& values, const PresetInfo& newIdentity,
                           const juce::String& transactionName)
{
    // What a drag has changed so far is a step of its own, so that undoing this change shows the drag's
    // value.
    markUndoBoundary();
    recordOpenEdits();
    markUndoBoundary();
    undoManager.beginNewTransaction(transactionName);
    {
        const bool previous = applyingChange.exchange(true);
        const juce::ScopeGuard restore{[&] { applyingChange.store(previous); }};
        const auto current = getPresetInfo();
        if (current != newIdentity)
            undoManager.perform(new IdentityAction(*this, current, newIdentity));
        applyPresetValues(state, values);
        // A control held in a drag takes the new value inside the drag's gesture, which records nothing.
        recordOpenEdits();
    }
    markUndoBoundary();
}

} // namespace marqen
