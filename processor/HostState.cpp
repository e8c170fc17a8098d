#include "processor/HostStateFormat.h"
#include "processor/Platform.h"
#include "processor/RangedParameters.h"

namespace marqen
{
namespace
{
const juce::Identifier kParam{"PARAM"}, kMidi{"MIDI"}, kId{"id"}, kValue{"value"};
constexpr int kFallbackNameLength = 256;
const juce::Identifier kStateVersion{"stateVersion"}, kPresetName{"presetName"}, kPresetBank{"presetBank"},
    kUiSize{"uiSize"};

float normalisedStoredValue(const juce::RangedAudioParameter& parameter, const juce::var& stored)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1(range.snapToLegalValue(static_cast<float>(static_cast<double>(stored))));
}

// Non-finite values (doubles too large for a float included) are removed, so the parameter takes its default;
// out-of-range values become the nearer end. Values within the range keep their stored text.
void cleanStoredValue(const juce::RangedAudioParameter& parameter, juce::ValueTree entry)
{
    if (!entry.hasProperty(kValue))
        return;
    const auto value = static_cast<float>(static_cast<double>(entry.getProperty(kValue)));
    const auto& range = parameter.getNormalisableRange();
    if (!std::isfinite(value))
        entry.removeProperty(kValue, nullptr);
    else if (value < range.start || value > range.end)
        entry.setProperty(kValue, static_cast<double>(juce::jlimit(range.start, range.end, value)), nullptr);
}
} // namespace

void Platform::saveState(juce::MemoryBlock& destData) const
{
    juce::ValueTree restored;
    {
        const juce::ScopedLock sl(lock);
        restored = lastHostState;
    }
    auto saved = getPresetInfo();
    auto blob = stateBlob(restored, saved);
    // The host hands the blob back in a later session, so it must be one the reader takes. Texts kept from a
    // restored state can grow when they are written (the writer escapes characters the reader took raw):
    // such a blob is written again from the parameters' own values, without carried entries and with the
    // name cut to a length no real name reaches.
    if (!hoststate::readsBack(blob, stateType))
    {
        saved.name = saved.name.substring(0, kFallbackNameLength);
        blob = stateBlob({}, saved);
    }
    destData = std::move(blob);
}

juce::MemoryBlock Platform::stateBlob(const juce::ValueTree& restored, const PresetInfo& saved) const
{
    juce::ValueTree tree(stateType);
    tree.setProperty(kStateVersion, 1, nullptr);
    tree.setProperty(kPresetName, saved.name, nullptr);
    tree.setProperty(kPresetBank, sourceToText(saved.source), nullptr);
    if (const float scale = uiScale.load(); scale > 0.0f)
        tree.setProperty(kUiSize, static_cast<double>(scale), nullptr);

    juce::StringArray knownIds;
    forEachRangedParameter(
        processor,
        [&](juce::RangedAudioParameter& parameter)
        {
            knownIds.add(parameter.paramID);
            const float normalised = parameter.getValue();
            juce::ValueTree entry(kParam);
            entry.setProperty(kId, parameter.paramID, nullptr);
            // A value the host saved keeps its text until the user changes it.
            const auto stored = restored.getChildWithProperty(kId, parameter.paramID).getProperty(kValue);
            if (!stored.isVoid() &&
                std::abs(normalisedStoredValue(parameter, stored) - normalised) <= 1.0e-6f)
                entry.setProperty(kValue, stored, nullptr);
            else
                entry.setProperty(kValue, static_cast<double>(parameter.convertFrom0to1(normalised)),
                                  nullptr);
            tree.appendChild(entry, nullptr);
        });
    for (const auto& child : restored)
        if (child.hasType(kParam) && !knownIds.contains(child.getProperty(kId).toString()))
            tree.appendChild(child.createCopy(), nullptr);
    tree.appendChild(midiLearn.saveState(), nullptr);

    juce::MemoryBlock blob;
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, blob);
    return blob;
}

hoststate::Refusal Platform::restoreState(const void* data, int sizeInBytes)
{
    // Serialised with the timer and the deferred queue, so no queued change can overwrite restored values.
    const juce::ScopedLock serial(stateChangeLock);
    pendingProgram.exchange(-1);

    auto [tree, refusal] = hoststate::readBlob(data, sizeInBytes, stateType);
    if (refusal != hoststate::Refusal::none)
        return refusal;

    const PresetInfo restoredIdentity{tree.getProperty(kPresetName, "Init").toString(),
                                      sourceFromText(tree.getProperty(kPresetBank).toString()), 0};
    if (const auto scale = static_cast<float>(static_cast<double>(tree.getProperty(kUiSize, 0.0)));
        scale > 0.0f)
        uiScale.store(limitedUiScale(scale));

    midiLearn.restoreState(tree.getChildWithName(kMidi));
    midiLearn.dropPendingValues();
    for (const auto* attribute : {&kStateVersion, &kPresetName, &kPresetBank, &kUiSize})
        tree.removeProperty(*attribute, nullptr);

    juce::StringArray knownIds;
    forEachRangedParameter(processor, [&](juce::RangedAudioParameter& p) { knownIds.add(p.paramID); });
    hoststate::keepFirstParameterEntries(tree, knownIds);
    forEachRangedParameter(processor,
                           [&](juce::RangedAudioParameter& parameter) {
                               cleanStoredValue(parameter, tree.getChildWithProperty(kId, parameter.paramID));
                           });

    {
        const juce::ScopedLock sl(lock);
        deferred.clear();
        slots[0] = slots[1] = AbSlot{};
        lastHostState = tree.createCopy();
    }
    if (onMessageThread())
    {
        installRestoredTree(tree);
    }
    else
    {
        // The parameter tree and the undo history belong to the message thread: off it only the parameter
        // values change now, and the timer installs the tree.
        setRestoredParameterValues(tree);
        const juce::ScopedLock sl(lock);
        pendingRestoredTree = tree;
    }
    {
        const juce::ScopedLock sl(lock);
        identity = restoredIdentity;
    }
    currentProgram.exchange(programForIdentity(restoredIdentity.name, restoredIdentity.source));
    changes.sendChangeMessage();
    processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withProgramChanged(true));
    return hoststate::Refusal::none;
}

void Platform::installPendingRestoredTree()
{
    const juce::ScopedLock serial(stateChangeLock);
    juce::ValueTree tree;
    {
        const juce::ScopedLock sl(lock);
        std::swap(tree, pendingRestoredTree);
    }
    if (tree.isValid())
        installRestoredTree(tree);
}

void Platform::installRestoredTree(const juce::ValueTree& cleaned)
{
    {
        const juce::ScopedLock sl(lock);
        pendingRestoredTree = {};
    }
    state.replaceState(cleaned.createCopy());
    setRestoredParameterValues(cleaned);
    state.copyState();
    undoManager.clearUndoHistory();
    // A change that waited for silence was dropped with the queue: let the output fade back in.
    finishWait();
}

void Platform::setRestoredParameterValues(const juce::ValueTree& cleaned)
{
    forEachRangedParameter(processor,
                           [&](juce::RangedAudioParameter& parameter)
                           {
                               const auto stored =
                                   cleaned.getChildWithProperty(kId, parameter.paramID).getProperty(kValue);
                               const float normalised = stored.isVoid()
                                                            ? parameter.getDefaultValue()
                                                            : normalisedStoredValue(parameter, stored);
                               if (std::abs(normalised - parameter.getValue()) > 1.0e-6f)
                                   parameter.setValueNotifyingHost(normalised);
                           });
}

} // namespace marqen
