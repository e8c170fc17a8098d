/*
 * Implements the state manager's construction and teardown, its preset identity and host program
 * number, the undo bookkeeping for user gestures, the idle timer and the audio-thread hooks that
 * feed the output fader and the activity check. Gesture callbacks count gestureDepth on any
 * thread, but only on the message thread do they open a per-parameter OpenEdit, which captures the
 * value at the first begin and performs one ParameterEdit at the last end. Undo boundaries bracket
 * each gesture unless applyingChange marks the change as the manager's own. The timer refreshes
 * the known message thread, then under stateChangeLock runs its steps in a fixed order.
 * onAudioBlock stores block timing that isAudioActive later reads with relaxed atomics.
 */
#include "processor/Platform.h"

#include "processor/ParameterEdit.h"

namespace marqen
{
namespace
{
// Once the open transaction holds this many actions, and no gesture or silence wait is running,
// the timer starts a new transaction.
constexpr int kTransactionActionCap = 256;
// Audio counts as active while the last block came within four block lengths, never less than
// this: 512 samples at 48 kHz is about 10.7 ms, and four of them (42.7 ms) give a 100 ms window.
constexpr double kMinimumActivityWindowMs = 100.0;
constexpr int kActivityWindowBlocks = 4;

} // namespace

bool Platform::onMessageThread()
{
    // Returns false while no message manager exists, without creating one.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}

Platform::Platform(juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& s, juce::UndoManager& u)
    : processor(p), state(s), undoManager(u), stateType(s.state.getType().toString()),
      midiLearn(p, hostStateChange), openEdits(static_cast<std::size_t>(p.getParameters().size()))
{
    // Built off the message thread, the id stays null until the timer stores it.
    if (onMessageThread())
        messageThreadId.store(juce::Thread::getCurrentThreadId());
    // Built now, so that a program change arriving on the audio thread never builds the table there.
    factoryPresets();
    processor.addListener(this);
    // The history starts empty, so nothing done before the manager existed can be undone.
    undoManager.clearUndoHistory();
    startTimer(idleTimerMs);
}

Platform::~Platform()
{
    // Timer and listener go first, so no callback reaches the manager while it is torn down.
    stopTimer();
    processor.removeListener(this);
    // No identity action that refers to this state manager may outlive it.
    undoManager.clearUndoHistory();
    const juce::ScopedLock sl(lock);
    // deferred is guarded by lock, like every other read or replacement of it.
    deferred.clear();
}

PresetInfo Platform::getPresetInfo() const
{
    const juce::ScopedLock sl(lock);
    return identity;
}

void Platform::setPresetInfo(const PresetInfo& info, bool notifyHost)
{
    {
        const juce::ScopedLock sl(lock);
        // The host state is marked only when the identity really changes.
        if (identity != info)
            hostStateChange.mark();
        identity = info;
    }
    const int program = programForIdentity(info.name, info.source);
    const int previous = currentProgram.exchange(program);
    changes.sendChangeMessage();
    // The host sees -1 as program 0, so moving from a non-factory preset (-1) to factory program 0
    // sends no update.
    if (notifyHost && std::max(program, 0) != std::max(previous, 0))
        processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withProgramChanged(true));
}

int Platform::programForIdentity(const juce::String& name, int source) const
{
    // Only factory presets (source 0) are programs; any negative index from the lookup becomes -1.
    if (source != 0)
        return -1;
    return std::max(factoryPresetIndex(name), -1);
}

bool Platform::onKnownMessageThread() const noexcept
{
    return messageThreadId.load() == juce::Thread::getCurrentThreadId();
}

const char* Platform::sourceToText(int source)
{
    // Unknown numbers read as factory, and unknown texts below as 0.
    return source == 1 ? "user" : source == 2 ? "file" : "factory";
}

int Platform::sourceFromText(const juce::String& text)
{
    return text == "user" ? 1 : text == "file" ? 2 : 0;
}

void Platform::markUndoBoundary()
{
    if (!onMessageThread())
        return;
    // Keeps the parameter tree in step with the parameters; the tree itself records nothing.
    state.copyState();
    undoManager.beginNewTransaction();
}

void Platform::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int parameterIndex)
{
    // Counted on every thread, so closeOversizedTransaction never splits a running gesture.
    gestureDepth.fetch_add(1);
    if (!onMessageThread())
        return;
    // Changes the manager applies itself open no boundary, so they gather in the transaction
    // already open.
    if (!applyingChange.load())
        markUndoBoundary();
    beginUserEdit(parameterIndex);
}

void Platform::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int parameterIndex)
{
    int depth = gestureDepth.load();
    // Decrements without ever going below zero, so an end without a begin leaves the count at 0.
    while (depth > 0 && !gestureDepth.compare_exchange_weak(depth, depth - 1))
    {
    }
    if (!onMessageThread())
        return;
    endUserEdit(parameterIndex);
    // The boundary follows the recorded edit, so the edit closes its own step.
    if (!applyingChange.load())
        markUndoBoundary();
}

void Platform::beginUserEdit(int parameterIndex)
{
    auto* parameter = processor.getParameters()[parameterIndex];
    if (parameter == nullptr || static_cast<std::size_t>(parameterIndex) >= openEdits.size())
        return;
    auto& edit = openEdits[static_cast<std::size_t>(parameterIndex)];
    // Nested gestures on one parameter keep the value from the outermost begin.
    if (edit.depth++ == 0)
        edit.before = parameter->getValue();
}

// Records the edit in the open transaction, where the state manager's own changes (a preset, an A/B slot,
// learned controllers) gather under their name.
void Platform::endUserEdit(int parameterIndex)
{
    auto* parameter = processor.getParameters()[parameterIndex];
    if (parameter == nullptr || static_cast<std::size_t>(parameterIndex) >= openEdits.size())
        return;
    auto& edit = openEdits[static_cast<std::size_t>(parameterIndex)];
    // An unmatched end is ignored; inner ends only decrement.
    if (edit.depth == 0 || --edit.depth > 0)
        return;
    const float after = parameter->getValue();
    // A drag that ends where it began records nothing and so leaves the redo list.
    if (after != edit.before)
        undoManager.perform(new ParameterEdit(*parameter, edit.before, after));
}

// Keeps what each open gesture has changed so far as a step, in the open transaction; each goes on from
// there.
void Platform::recordOpenEdits()
{
    if (!onMessageThread())
        return;
    const auto& parameters = processor.getParameters();
    for (std::size_t index = 0; index < openEdits.size(); ++index)
    {
        auto& edit = openEdits[index];
        auto* parameter = parameters[static_cast<int>(index)];
        if (edit.depth == 0 || parameter == nullptr)
            continue;
        const float now = parameter->getValue();
        if (now != edit.before)
            undoManager.perform(new ParameterEdit(*parameter, edit.before, now));
        // Advanced even when unchanged, so the next step starts from the value now shown.
        edit.before = now;
    }
}

bool Platform::anOpenEditHasMoved() const
{
    // openEdits belongs to the message thread, so other threads see no movement.
    if (!onMessageThread())
        return false;
    const auto& parameters = processor.getParameters();
    for (std::size_t index = 0; index < openEdits.size(); ++index)
    {
        const auto* parameter = parameters[static_cast<int>(index)];
        if (openEdits[index].depth > 0 && parameter != nullptr &&
            parameter->getValue() != openEdits[index].before)
            return true;
    }
    return false;
}

std::vector<float> Platform::parameterValues() const
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

// An open gesture whose value an undo or redo moved goes on from the value it left, as a new step.
void Platform::restartOpenEditsMovedSince(const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();
    for (std::size_t index = 0; index < openEdits.size() && index < values.size(); ++index)
    {
        auto& edit = openEdits[index];
        auto* parameter = parameters[static_cast<int>(index)];
        // Compared with the values taken before the undo, so only gestures whose parameter the
        // undo moved restart.
        if (edit.depth > 0 && parameter != nullptr && parameter->getValue() != values[index])
            edit.before = parameter->getValue();
    }
}

void Platform::timerCallback()
{
    // Refreshed on every tick, since the timer always runs on the message thread.
    messageThreadId.store(juce::Thread::getCurrentThreadId());
    hostStateChange.tellHostIfMarked(processor);
    const juce::ScopedLock serial(stateChangeLock);
    // Restored trees go in before learned controllers and waiting programs, which then apply on
    // top of them.
    installPendingRestoredTree();
    applyLearnedControllers();
    loadPendingProgram();
    closeOversizedTransaction();
    if (waitingForSilence)
        endWaitIfDue();
}

void Platform::applyLearnedControllers()
{
    const bool previous = applyingChange.exchange(true);
    // Restores the earlier flag rather than false, so nested use keeps an outer caller's setting.
    const juce::ScopeGuard restore{[&] { applyingChange.store(previous); }};
    midiLearn.applyPending();
}

void Platform::closeOversizedTransaction()
{
    if (gestureDepth.load() == 0 && !waitingForSilence &&
        undoManager.getNumActionsInCurrentTransaction() >= kTransactionActionCap)
        undoManager.beginNewTransaction();
}

void Platform::setUiScale(float scale)
{
    // An editor shows at 100 % while no scale is set: storing that scale changes nothing the user sees.
    const auto shown = [](float stored) { return stored > 0.0f ? stored : 1.0f; };
    const float limited = limitedUiScale(scale);
    // A stored 0 and a new 1.0 both show as 100 %, so nothing is marked; 0.5 is limited to 0.75
    // and marks.
    if (shown(uiScale.exchange(limited)) != shown(limited))
        hostStateChange.mark();
}

float Platform::limitedUiScale(float scale)
{
    // Zero or below means no scale is set.
    return scale > 0.0f ? juce::jlimit(0.75f, 2.0f, scale) : 0.0f;
}

void Platform::onAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept
{
    midiLearn.handleMidi(midi);
    lastBlockBypassed.store(bypassed, std::memory_order_relaxed);
    const double sampleRate = processor.getSampleRate();
    // 480 samples at 48 kHz give 10 ms; a sample rate of 0 gives 0, and the 100 ms window then
    // applies.
    blockMs.store(sampleRate > 0.0 ? buffer.getNumSamples() * 1000.0 / sampleRate : 0.0,
                  std::memory_order_relaxed);
    lastBlockMs.store(nowMs(), std::memory_order_relaxed);
    if (bypassed)
        fader.enterBypassedBlock();
    else
        fader.takeBlockSnapshot();
}

void Platform::applyStateChangeFade(juce::AudioBuffer<float>& buffer, int latencySamples,
                                    double holdMs) noexcept
{
    // A bypassed block gets no fade.
    if (lastBlockBypassed.load(std::memory_order_relaxed))
        return;
    const auto* output = processor.getBus(false, 0);
    // Only channels present in both the main output bus and the buffer are faded.
    const int channels =
        std::min(output != nullptr ? output->getNumberOfChannels() : 0, buffer.getNumChannels());
    if (channels < 1)
        return;
    const juce::ScopedNoDenormals noDenormals;
    fader.applyStateChangeFade(buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples(),
                               processor.getSampleRate(), latencySamples, holdMs);
}

bool Platform::isAudioActive() const
{
    // Offline rendering and any bypass count as silence, so a waiting change can run at once.
    if (processor.isNonRealtime() || lastBlockBypassed.load(std::memory_order_relaxed))
        return false;
    if (const auto* bypass = state.getRawParameterValue("bypass");
        bypass != nullptr && bypass->load() >= 0.5f)
        return false;
    const double window =
        std::max(kActivityWindowBlocks * blockMs.load(std::memory_order_relaxed), kMinimumActivityWindowMs);
    return nowMs() - lastBlockMs.load(std::memory_order_relaxed) < window;
}

double Platform::nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

} // namespace marqen
