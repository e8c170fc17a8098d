/*
 * Keeps one atomic slot per controller number, holding a parameter index or -1, so the audio and
 * message threads share the map without locks. On the audio thread, handleMidi passes each control
 * change below 120 to capture. capture takes a pending learn target and, for a mapped controller,
 * stores the scaled value and raises that controller's pending flag. On the message thread,
 * applyPending consumes the flags, sets the parameters and sends the change message that capture
 * cannot send. assign clears a parameter from every slot before storing it, so a relearned
 * parameter moves to the new controller rather than gaining a second one.
 */
#include "processor/MidiLearn.h"

#include "processor/FloatEquality.h"

#include <cmath>

namespace marqen
{
namespace
{
const juce::Identifier midiType{"MIDI"};
const juce::Identifier ccType{"CC"};
const juce::Identifier ccProperty{"cc"};
const juce::Identifier paramProperty{"param"};

// Clamps to 0..1 and snaps through the plain range, so a choice or switch lands on one of its own
// steps. For example, CC 77 on a five-choice parameter gives 77/127 ≈ 0.606, which is plain 2.42,
// snapped to 2, which is normalised 0.5. A parameter without a range keeps the value.
float legalNormalisedValue(juce::AudioProcessorParameter& parameter, float value)
{
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(&parameter))
    {
        const auto& range = ranged->getNormalisableRange();
        const float plain = range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, value)));
        return range.convertTo0to1(range.snapToLegalValue(plain));
    }
    return value;
}
} // namespace

MidiLearn::MidiLearn(juce::AudioProcessor& p, HostStateChange& stateChange)
    : processor(p), hostStateChange(stateChange)
{
    for (int cc = 0; cc < numControllers; ++cc)
    {
        // -1 marks a controller with no parameter, and no value is pending at start.
        ccToParameter[(size_t)cc].store(-1);
        pendingValue[(size_t)cc].store(0.0f);
        pending[(size_t)cc].store(false);
    }
}

int MidiLearn::numParameters() const
{
    return processor.getParameters().size();
}

// A linear search by ID that returns -1 when no parameter has it; the callers here then do
// nothing.
int MidiLearn::parameterIndex(const juce::String& parameterID) const
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]))
            if (withId->getParameterID() == parameterID)
                return i;
    return -1;
}

juce::String MidiLearn::parameterIdAt(int index) const
{
    // Out-of-range indices, -1 included, give an empty ID, and mappings() uses that to skip
    // unmapped controllers.
    if (index < 0 || index >= numParameters())
        return {};
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]))
        return withId->getParameterID();
    return {};
}

void MidiLearn::startLearn(const juce::String& parameterID)
{
    const int index = parameterIndex(parameterID);
    // An unknown ID leaves the current learn target as it was.
    if (index < 0)
        return;
    learnTarget.store(index);
    sendChangeMessage();
}

void MidiLearn::cancelLearn()
{
    // Only a target that was set sends a message; cancelling while idle is silent.
    if (learnTarget.exchange(-1) >= 0)
        sendChangeMessage();
}

juce::String MidiLearn::learnTargetId() const
{
    return parameterIdAt(learnTarget.load());
}

int MidiLearn::ccForParameter(const juce::String& parameterID) const
{
    const int index = parameterIndex(parameterID);
    if (index < 0)
        return -1;
    // Returns the lowest controller that holds the parameter.
    for (int cc = 0; cc < numControllers; ++cc)
        if (ccToParameter[(size_t)cc].load() == index)
            return cc;
    return -1;
}

void MidiLearn::clearMapping(const juce::String& parameterID)
{
    const int cc = ccForParameter(parameterID);
    if (cc < 0)
        return;
    ccToParameter[(size_t)cc].store(-1);
    // A user's clearing changes the saved session, so the host hears of it.
    hostStateChange.mark();
    sendChangeMessage();
}

void MidiLearn::clearAll()
{
    bool cleared = false;
    for (auto& slot : ccToParameter)
        cleared = slot.exchange(-1) >= 0 || cleared;
    learnTarget.store(-1);
    if (cleared)
        hostStateChange.mark();
    // Sent even when no slot was mapped, since the learn target may have been reset.
    sendChangeMessage();
}

std::vector<CcMapping> MidiLearn::mappings() const
{
    std::vector<CcMapping> result;
    for (int cc = 0; cc < numControllers; ++cc)
    {
        const auto id = parameterIdAt(ccToParameter[(size_t)cc].load());
        if (id.isNotEmpty())
            result.push_back({cc, id});
    }
    return result;
}

int MidiLearn::applyPending()
{
    const auto& parameters = processor.getParameters();
    int applied = 0;
    for (int cc = 0; cc < numControllers; ++cc)
    {
        // The acquire exchange pairs with capture's release store, so the value read below is at
        // least as new as the flag. Because the flag is cleared first, a value captured meanwhile
        // raises it again for the next call.
        if (!pending[(size_t)cc].exchange(false, std::memory_order_acquire))
            continue;
        const int index = ccToParameter[(size_t)cc].load();
        // The slot may have been cleared since the capture, or may hold an index past the
        // parameter list.
        if (index < 0 || index >= parameters.size())
            continue;

        auto& parameter = *parameters[index];
        const float target =
            legalNormalisedValue(parameter, pendingValue[(size_t)cc].load(std::memory_order_relaxed));
        // An unchanged value starts no gesture, so a controller repeating its value does not flood
        // the host.
        if (approximatelyEqualFloat(target, parameter.getValue()))
            continue;
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost(target);
        parameter.endChangeGesture();
        ++applied;
    }
    // capture runs on the audio thread and cannot send messages, so its flag becomes the editor's
    // change message here.
    if (mappingChanged.exchange(false))
        sendChangeMessage();
    return applied;
}

juce::ValueTree MidiLearn::saveState() const
{
    juce::ValueTree midi{midiType};
    // Each entry is keyed by the parameter's ID, not its index, and restoreState looks it up by ID
    // again.
    for (const auto& mapping : mappings())
    {
        juce::ValueTree child{ccType};
        child.setProperty(ccProperty, mapping.cc, nullptr);
        child.setProperty(paramProperty, mapping.parameterID, nullptr);
        midi.appendChild(child, nullptr);
    }
    return midi;
}

void MidiLearn::dropPendingValues() noexcept
{
    for (auto& flag : pending)
        flag.store(false);
}

void MidiLearn::restoreState(const juce::ValueTree& midi)
{
    // The old map and any learn target go first, so a state with no MIDI child or no valid entries
    // leaves nothing mapped. Restoring does not mark the host state.
    for (auto& slot : ccToParameter)
        slot.store(-1);
    learnTarget.store(-1);

    if (midi.isValid())
        for (const auto& child : midi)
        {
            const int cc = child.getProperty(ccProperty, -1);
            const int index = parameterIndex(child.getProperty(paramProperty).toString());
            // Entries with a mode controller, a missing cc or an unknown ID are skipped. When two
            // entries name one parameter, the later one wins, because assign empties the earlier
            // slot.
            if (cc < 0 || cc >= firstModeController || index < 0)
                continue;
            assign(cc, index);
        }
    sendChangeMessage();
}

void MidiLearn::removeFromEverySlot(int parameter) noexcept
{
    for (auto& slot : ccToParameter)
    {
        int expected = parameter;
        // Clears only slots that still hold this parameter, so a slot another thread has just
        // changed is left alone.
        slot.compare_exchange_strong(expected, -1);
    }
}

void MidiLearn::assign(int cc, int parameter) noexcept
{
    // For example, with CC 7 on a parameter, learning that parameter on CC 1 empties slot 7 before
    // slot 1 is set.
    removeFromEverySlot(parameter);
    ccToParameter[(size_t)cc].store(parameter);
}

void MidiLearn::capture(int cc, int value) noexcept
{
    // The plain load keeps the audio thread from writing when no learn is pending. The exchange
    // takes the target and clears it in one step, so only one capture uses it.
    if (learnTarget.load() >= 0)
    {
        const int target = learnTarget.exchange(-1);
        if (target >= 0)
        {
            assign(cc, target);
            mappingChanged.store(true);
            hostStateChange.mark();
        }
    }
    if (ccToParameter[(size_t)cc].load() >= 0)
    {
        // Stored before the release flag so that applyPending sees it; 127 gives 1.0 and 64 gives
        // about 0.504.
        pendingValue[(size_t)cc].store((float)value / 127.0f, std::memory_order_relaxed);
        pending[(size_t)cc].store(true, std::memory_order_release);
    }
}

void MidiLearn::handleMidi(const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        // Only three-byte control changes pass: the status byte's high nibble is 0xB, and any
        // channel is allowed in its low nibble.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xF0) != 0xB0)
            continue;
        const int cc = metadata.data[1] & 0x7F;
        if (cc >= firstModeController)
            continue;
        capture(cc, metadata.data[2] & 0x7F);
    }
}

} // namespace marqen
