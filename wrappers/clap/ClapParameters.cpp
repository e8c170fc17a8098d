/*
 * Translates between the processor's parameters and the host's view of them. The constructor
 * hashes each parameter's ID once and keeps two lists: one in the processor's order for info and
 * idAt, and one sorted by id for find's binary search. Values cross as plain numbers in a
 * parameter's range. They are converted through its normalisable range when it has one and clamped
 * to 0..1 otherwise, and texts leave through copyText.
 */
#include "wrappers/clap/ClapParameters.h"

#include "processor/ParameterTextToValue.h"
#include "wrappers/clap/ClapHostText.h"

#include <algorithm>
#include <cmath>

namespace solkclap
{
namespace
{
const juce::RangedAudioParameter* asRanged(const juce::AudioProcessorParameter& parameter)
{
    return dynamic_cast<const juce::RangedAudioParameter*>(&parameter);
}

juce::String idText(const juce::AudioProcessorParameter& parameter, int index)
{
    // A parameter without a string ID is hashed from its index as text, so its id follows its
    // position.
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(&parameter))
        return withId->paramID;
    return juce::String(index);
}

bool isStepped(const juce::AudioProcessorParameter& parameter)
{
    return parameter.isDiscrete() || parameter.isBoolean();
}
} // namespace

void copyText(const juce::String& text, char* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return;
    const char* utf8 = text.toRawUTF8();
    // Example: "ab€" with capacity 4 starts at length 3, which lands on the euro sign's second
    // byte, then backs up to 2, so only "ab" is copied.
    std::size_t length = std::min(std::strlen(utf8), capacity - 1);
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length; // never cut a multi-byte character
    std::memcpy(buffer, utf8, length);
    buffer[length] = '\0';
}

clapabi::Id ParameterMap::stableId(const juce::String& parameterID)
{
    // This is the FNV-1a offset basis; each byte is xored in and then multiplied by the FNV prime,
    // wrapping modulo 2^32.
    std::uint32_t hash = 2166136261u;
    for (const char* c = parameterID.toRawUTF8(); *c != '\0'; ++c)
    {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 16777619u;
    }
    // No parameter may get clapabi::invalidId, which idAt answers for an out-of-range index, so
    // that one hash value moves down by one.
    return hash == clapabi::invalidId ? hash - 1 : hash;
}

ParameterMap::ParameterMap(juce::AudioProcessor& p) : processor(p)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        byIndex.push_back({stableId(idText(*parameters[i], i)), parameters[i]});
    byId = byIndex;
    std::sort(byId.begin(), byId.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    // Two IDs that hash alike trip this only in debug builds; find would then return one of the
    // two parameters for both.
    jassert(std::adjacent_find(byId.begin(), byId.end(),
                               [](const Entry& a, const Entry& b) { return a.id == b.id; }) == byId.end());
}

clapabi::Id ParameterMap::idAt(int index) const
{
    return index >= 0 && index < static_cast<int>(byIndex.size()) ? byIndex[static_cast<size_t>(index)].id
                                                                  : clapabi::invalidId;
}

juce::AudioProcessorParameter* ParameterMap::find(clapabi::Id id) const
{
    const auto it = std::lower_bound(byId.begin(), byId.end(), id,
                                     [](const Entry& e, clapabi::Id key) { return e.id < key; });
    return it != byId.end() && it->id == id ? it->parameter : nullptr;
}

double ParameterMap::plainValue(juce::AudioProcessorParameter& parameter, float normalised) const
{
    if (auto* ranged = asRanged(parameter))
        return ranged->convertFrom0to1(normalised);
    return normalised;
}

float ParameterMap::normalisedValue(juce::AudioProcessorParameter& parameter, double plain) const
{
    if (auto* ranged = asRanged(parameter))
    {
        const auto& range = ranged->getNormalisableRange();
        // The plain value is clamped into the range first; for a linear range 0..10, 12 becomes 10
        // and normalises to 1.
        return range.convertTo0to1(juce::jlimit(range.start, range.end, static_cast<float>(plain)));
    }
    return juce::jlimit(0.0f, 1.0f, static_cast<float>(plain));
}

bool ParameterMap::info(std::uint32_t index, clapabi::ParamInfo& out) const
{
    if (index >= byIndex.size())
        return false;
    auto& parameter = *byIndex[index].parameter;
    out = {};
    out.id = byIndex[index].id;
    out.flags = 0;
    if (isStepped(parameter))
        out.flags |= clapabi::paramIsStepped;
    if (dynamic_cast<juce::AudioParameterChoice*>(&parameter) != nullptr)
        out.flags |= clapabi::paramIsEnum;
    if (parameter.isAutomatable())
        out.flags |= clapabi::paramIsAutomatable;
    if (&parameter == processor.getBypassParameter())
        out.flags |= clapabi::paramIsBypass;
    out.cookie = nullptr;
    // getName shortens the name to nameSize - 1 characters, and copyText then cuts at the buffer's
    // byte capacity on a whole character.
    copyText(parameter.getName(static_cast<int>(clapabi::nameSize) - 1), out.name, sizeof(out.name));
    out.module[0] = '\0';
    // The bounds and default come from normalised 0, 1 and the default value, so a parameter
    // without a range reports 0..1.
    out.minValue = plainValue(parameter, 0.0f);
    out.maxValue = plainValue(parameter, 1.0f);
    out.defaultValue = plainValue(parameter, parameter.getDefaultValue());
    return true;
}

bool ParameterMap::valueToText(clapabi::Id id, double plain, char* text, std::uint32_t capacity) const
{
    auto* parameter = find(id);
    if (parameter == nullptr || text == nullptr || capacity == 0 || !std::isfinite(plain))
        return false;
    // The processor's texts are never shortened; the buffer's capacity cuts them.
    copyText(parameter->getText(normalisedValue(*parameter, plain), 1024), text, capacity);
    return true;
}

bool ParameterMap::textToValue(clapabi::Id id, const char* text, double& plain) const
{
    auto* parameter = find(id);
    const auto* ranged = parameter != nullptr ? asRanged(*parameter) : nullptr;
    // Text that is not well-formed UTF-8, or a parameter without a range, is refused; parsing and
    // range rules belong to plainValueForText.
    const auto typedText = textFromHost(text);
    if (ranged == nullptr || !typedText)
        return false;
    const auto typed = marqen::plainValueForText(*ranged, *typedText);
    if (!typed)
        return false;
    plain = *typed;
    return true;
}

} // namespace solkclap
