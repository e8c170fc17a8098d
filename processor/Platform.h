#pragma once

#include "processor/AbSlot.h"
#include "processor/HostStateChange.h"
#include "processor/HostStateFormat.h"
#include "processor/MidiLearn.h"
#include "processor/PresetFile.h"
#include "processor/PresetValues.h"
#include "processor/PresetInfo.h"
#include "processor/PresetStore.h"
#include "processor/StateChangeFader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace marqen
{

// The state manager: preset identity, undo transactions, A/B slots, click-free deferred changes with the
// output fader, MIDI learn, host programs and the host state. Lives by value inside the processor.
class Platform : public juce::AudioProcessorListener, public juce::Timer
{
  public:
    // What a preset load applies: plain parameter values, the preset's name and source.
    struct Target
    {
        juce::NamedValueSet values;
        juce::String name;
        int source = 0;
    };

    Platform(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
             juce::UndoManager& undoManager);
    ~Platform() override;

    // Identity
    PresetInfo getPresetInfo() const;
    juce::String getPresetName() const { return getPresetInfo().name; }
    int getPresetSource() const { return getPresetInfo().source; }
    int getCurrentSlot() const { return getPresetInfo().slot; }
    void setPresetInfo(const PresetInfo& info, bool notifyHost);
    static const char* sourceToText(int source);
    static int sourceFromText(const juce::String& text);

    // Undo: the user's edits only. A parameter's change between a gesture's begin and end on the message
    // thread is the user's (editor, menus, MIDI learn, presets and A/B slots all make gestures); values the
    // host sets (automation, its own edits, state restores) come without one and never enter the history. One
    // drag of a control is one undo step. An undo, a preset load (a host program change too) or an A/B switch
    // during a drag first keeps what the drag has changed so far as a step of its own, and the drag goes on
    // as a new step from the value the change leaves: the drag's end then never discards a step, and each
    // undo and redo lands on a state the user saw. A drag that has changed its control is a new edit, which
    // leaves nothing to redo: a redo then does nothing, and the redo list stays until the drag ends (a drag
    // that ends where it began leaves it).
    void markUndoBoundary();
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override;

    void timerCallback() override;

    // The user's choice of UI size; a host state's size is restored without telling the host.
    void setUiScale(float scale);

    // Audio thread
    void onAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;
    void applyStateChangeFade(juce::AudioBuffer<float>& buffer, int latencySamples, double holdMs) noexcept;

    bool isAudioActive() const;
    static double nowMs();

    // Deferred changes
    void runOrDefer(std::function<void()> operation, bool wantFade);
    void drainDeferred();
    void applyPreset(const Target& target);
    void applyTarget(const juce::NamedValueSet& values, const PresetInfo& newIdentity,
                     const juce::String& transactionName);
    bool isWaitingForSilence() const { return waitingForSilence; }

    // A/B slots, undo and redo
    void selectSlot(int slot);
    void copySlotToOther();
    AbSlot captureSlot() const;
    juce::String copyButtonLabel() const;
    void undo();
    void redo();
    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo() && !anOpenEditHasMoved(); }
    void resyncTreeFromParameters();

    // Host programs: the factory presets in browse order.
    int getNumPrograms() const;
    int getCurrentProgram() const;
    void setCurrentProgram(int index);
    juce::String getProgramName(int index) const;

    // Host state; either may be called on another thread than the message thread. A refused blob changes
    // nothing but the waiting host program change.
    void saveState(juce::MemoryBlock& destData) const;
    hoststate::Refusal restoreState(const void* data, int sizeInBytes);

    // Preset operations (message thread)
    struct StepEntry
    {
        bool isUser = false;
        juce::String name;
    };
    bool loadFactoryPreset(int index, bool remember);
    bool loadFactoryPresetByName(const juce::String& name);
    bool loadInitPreset();
    bool loadPresetFromFile(const juce::File& file);
    bool loadUserPreset(const juce::String& name);
    void step(int direction);
    std::optional<Target> stepTarget(int direction) const;
    PresetData makeSaveRecord() const;
    // Writes presetFileTarget of the chosen file: ".solk" appended to a name with another ending, the store's
    // legal name in the presets folder. Overwriting a file other than the one chosen needs confirmOverwrite's
    // consent.
    bool saveToFile(const juce::File& file,
                    const std::function<bool(const juce::File&)>& confirmOverwrite = {},
                    orbel::DiskWrite* whyNotWritten = nullptr);
    // Failures are logged with their cause; a caller that tells the user passes where to put it.
    int saveUserPreset(const juce::String& name, const PresetMeta& meta, bool overwrite,
                       orbel::DiskWrite* whyNotWritten = nullptr);
    int resaveCurrentUserPreset();
    bool updatePresetMeta(const juce::String& name, const PresetMeta& meta); // true when written
    PresetFileProblem editPresetMeta(const juce::String& name, const PresetMeta& meta,
                                     orbel::DiskWrite* whyNotWritten = nullptr);
    bool renameUserPreset(const juce::String& oldName, const juce::String& newName,
                          PresetFileOutcome* outcome = nullptr);
    bool deleteUserPreset(const juce::String& name, PresetFileOutcome* outcome = nullptr);
    // For a preset the trash could not take, once the user said to delete it without the trash.
    bool deleteUserPresetForGood(const juce::String& name, PresetFileOutcome* outcome = nullptr);

    juce::ChangeBroadcaster changes;

  private:
    friend struct PlatformTestAccess;
    static constexpr int idleTimerMs = 33;
    static constexpr int waitingTimerMs = 2; // while a change waits for silence
    class IdentityAction;

    void load(const Target& target);
    void beginWaitForSilence();
    void endWaitIfDue();
    void finishWait();
    void undoOrRedo(bool isUndo);
    void applyLearnedControllers();
    void closeOversizedTransaction();
    void beginUserEdit(int parameterIndex);
    void endUserEdit(int parameterIndex);
    void recordOpenEdits();
    bool anOpenEditHasMoved() const;
    std::vector<float> parameterValues() const;
    void restartOpenEditsMovedSince(const std::vector<float>& values);
    int programForIdentity(const juce::String& name, int source) const;
    void loadPendingProgram();
    bool deletePreset(const juce::String& name, PresetFileOutcome* outcome, bool forGood);
    std::vector<StepEntry> stepList() const;
    juce::MemoryBlock stateBlob(const juce::ValueTree& restored, const PresetInfo& saved) const;
    void installRestoredTree(const juce::ValueTree& cleaned);
    void installPendingRestoredTree();
    void setRestoredParameterValues(const juce::ValueTree& cleaned);
    static bool onMessageThread();
    static float limitedUiScale(float scale);
    bool onKnownMessageThread() const noexcept;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    juce::UndoManager& undoManager;
    juce::String stateType;
    HostStateChange hostStateChange;

  public:
    MidiLearn midiLearn;
    StateChangeFader fader;
    // Guards identity, slots, deferred and lastHostState; held only while they are read or replaced.
    juce::CriticalSection lock;

  private:
    PresetInfo identity;
    AbSlot slots[2];
    juce::ValueTree lastHostState;
    // A state restored off the message thread, whose tree the message thread still has to install.
    juce::ValueTree pendingRestoredTree;
    std::deque<std::function<void()>> deferred;
    // Serialises whole-state changes: running deferred operations, the timer's work and a host state restore,
    // which a host may call on another thread. A deferred operation can then never overwrite restored values.
    juce::CriticalSection stateChangeLock;

    // -1 while the identity is no factory program; the host is told 0 then.
    std::atomic<int> currentProgram{0};
    std::atomic<int> pendingProgram{-1};
    // The message thread as the timer last saw it: the framework's own test takes a lock, and hosts change
    // programs from the audio thread too.
    std::atomic<juce::Thread::ThreadID> messageThreadId{nullptr};

  public:
    std::atomic<float> uiScale{0.0f};

  private:
    // Each parameter's open gestures and its value when the first of them began; message thread only.
    struct OpenEdit
    {
        int depth = 0;
        float before = 0.0f;
    };
    std::vector<OpenEdit> openEdits;

    // Read by gesture callbacks, which run on whichever thread begins or ends a gesture.
    std::atomic<bool> applyingChange{false};
    std::atomic<int> gestureDepth{0};
    bool waitingForSilence = false;
    std::int32_t waitGeneration = 0;
    double waitStartMs = 0.0;
    std::atomic<double> lastBlockMs{-1.0e12};
    std::atomic<double> blockMs{0.0};
    std::atomic<bool> lastBlockBypassed{false};

    JUCE_DECLARE_NON_COPYABLE(Platform)
};

} // namespace marqen
