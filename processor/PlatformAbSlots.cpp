/*
 * Switches and copies the A/B slots, runs undo and redo, and brings the value tree back in step
 * with the parameters. Switching and undo go through runOrDefer, which may hold the operation
 * until the output fades, so each operation re-reads the slots under lock when it runs. An undo
 * first closes every open drag as a step of its own and afterwards restarts the drags it moved.
 */
#include "processor/FloatEquality.h"
#include "processor/Platform.h"
#include "processor/RangedParameters.h"

namespace marqen
{
namespace
{
juce::String slotLetter(int slot)
{
    return slot == 0 ? "A" : "B";
}

bool isClickFreeTransaction(const juce::String& name)
{
    // Undoing a step with one of these names moves many parameters at once, so that undo is asked
    // for a fade.
    return name.startsWith("Preset: ") || name.startsWith("A/B: ");
}

} // namespace

AbSlot Platform::captureSlot() const
{
    const auto info = getPresetInfo();
    return {true, captureValues(state), info.name, info.source};
}

void Platform::selectSlot(int slot)
{
    // Any slot number is limited to 0 or 1.
    const int chosen = juce::jlimit(0, 1, slot);
    bool wantFade = false;
    {
        const juce::ScopedLock sl(lock);
        // An empty chosen slot becomes a copy of the current state and changes nothing audible, so
        // it needs no fade.
        wantFade = slots[chosen].valid && chosen != identity.slot;
    }
    runOrDefer(
        [this, chosen]
        {
            AbSlot target;
            {
                const juce::ScopedLock sl(lock);
                const int left = identity.slot;
                // Checked again when the operation runs, since a deferred switch may find the slot
                // already chosen.
                if (left == chosen)
                    return;
                // The slot being left keeps the latest state, edits included; an empty chosen slot starts
                // as a copy of it.
                slots[left] = captureSlot();
                if (!slots[chosen].valid)
                    slots[chosen] = slots[left];
                target = slots[chosen];
            }
            applyTarget(target.values, {target.presetName, target.presetSource, chosen},
                        "A/B: " + slotLetter(chosen));
        },
        wantFade);
}

void Platform::copySlotToOther()
{
    runOrDefer(
        [this]
        {
            const juce::ScopedLock sl(lock);
            const int current = identity.slot;
            slots[current] = captureSlot();
            // The other slot gets the current state, edits included.
            slots[1 - current] = slots[current];
        },
        false);
}

juce::String Platform::copyButtonLabel() const
{
    return getCurrentSlot() == 0 ? juce::String::fromUTF8("A \xe2\x86\x92 B")
                                 : juce::String::fromUTF8("B \xe2\x86\x92 A");
}

void Platform::undo()
{
    undoOrRedo(true);
}

void Platform::redo()
{
    undoOrRedo(false);
}

void Platform::undoOrRedo(bool isUndo)
{
    // A restore made off the message thread clears the history first, so its values are never undone.
    installPendingRestoredTree();
    // Refused while a moved drag is open, as canRedo reports.
    if (!isUndo && anOpenEditHasMoved())
        return;
    markUndoBoundary();
    // The open drags' changes so far become one step between two boundaries, apart from earlier
    // edits and from the undo itself.
    recordOpenEdits();
    markUndoBoundary();
    // Read before the operation, so the fade choice follows the step about to be undone or redone.
    const auto name = isUndo ? undoManager.getUndoDescription() : undoManager.getRedoDescription();
    runOrDefer(
        [this, isUndo]
        {
            const auto before = parameterValues();
            if (isUndo ? undoManager.undo() : undoManager.redo())
                resyncTreeFromParameters();
            restartOpenEditsMovedSince(before);
        },
        isClickFreeTransaction(name));
}

void Platform::resyncTreeFromParameters()
{
    forEachRangedParameter(
        processor,
        [this](juce::RangedAudioParameter& parameter)
        {
            auto child = state.state.getChildWithProperty("id", parameter.paramID);
            if (!child.isValid() || !child.hasProperty("value"))
                return;
            const auto& range = parameter.getNormalisableRange();
            const float plain =
                range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter.getValue())));
            // Written only when the tree's value differs beyond float tolerance from the snapped
            // plain value.
            if (!approximatelyEqualFloat(static_cast<float>(child.getProperty("value")), plain))
                child.setProperty("value", static_cast<double>(plain), nullptr);
        });
}

} // namespace marqen
