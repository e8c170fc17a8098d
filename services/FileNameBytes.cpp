/*
 * Shortens text to fit a UTF-8 byte limit without splitting a character.
 */
#include "services/FileNameBytes.h"

namespace orbel
{

juce::String cutToUtf8Bytes(const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;
    size_t bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor(*p);
        // With maxBytes 3 and "aé€", a (1) and é (2) fit, but € would reach 6, so two characters
        // stay.
        if (bytes > maxBytes)
            break;
        ++characters;
    }
    return text.substring(0, characters);
}

} // namespace orbel
