#include "processor/Platform.h"

namespace marqen
{

int Platform::getNumPrograms() const
{
    return static_cast<int>(factoryPresets().size());
}

int Platform::getCurrentProgram() const
{
    // A user or file preset is no program; hosts only know program numbers, so they see 0.
    return std::max(currentProgram.load(), 0);
}

juce::String Platform::getProgramName(int index) const
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(getNumPrograms()))
        return {};
    const auto& preset = factoryPresets()[static_cast<size_t>(index)];
    return index == 0 ? preset.name : preset.category + " - " + preset.name;
}

void Platform::setCurrentProgram(int index)
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(getNumPrograms()))
        return;
    pendingProgram.exchange(index);
    // Any other thread (hosts send program changes from the audio thread too) only parks the program: the
    // timer loads it, and nothing is posted from here.
    if (onKnownMessageThread())
        loadPendingProgram();
}

void Platform::loadPendingProgram()
{
    const int program = pendingProgram.exchange(-1);
    if (program >= 0 && program != currentProgram.load())
        loadFactoryPreset(program, false);
}

} // namespace marqen
