#include "processor/Platform.h"

namespace marqen
{

bool Platform::loadFactoryPreset(int index, bool remember)
{
    const auto& presets = factoryPresets();
    if (static_cast<size_t>(static_cast<unsigned>(index)) >= presets.size())
        return false;
    const auto& preset = presets[static_cast<size_t>(index)];
    load({factoryPresetValues(preset), preset.name, 0});
    if (remember && index > 0)
        rememberRecentPreset(false, preset.name);
    return true;
}

bool Platform::loadFactoryPresetByName(const juce::String& name)
{
    return loadFactoryPreset(factoryPresetIndex(name), true);
}

bool Platform::loadInitPreset()
{
    return loadFactoryPreset(0, false);
}

void Platform::rememberRecentPreset(bool, const juce::String&) {}

} // namespace marqen
