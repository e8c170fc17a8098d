#include "services/UpdateSignature.h"

#include "services/CanonicalJson.h"
#include "services/BoundedJson.h"

namespace orbel::online
{

namespace
{
juce::BigInteger modulusOf(const juce::RSAKey& key)
{
    juce::BigInteger modulus;
    modulus.parseString(key.toString().fromFirstOccurrenceOf(",", false, false), 16);
    return modulus;
}

// The key would treat a value at or above its modulus as several blocks and a value at or below zero as
// an error, so such a signature is refused before the key is applied.
bool isWithinModulus(const juce::BigInteger& signature, const juce::BigInteger& modulus)
{
    return signature > 0 && signature < modulus;
}
} // namespace

juce::BigInteger sha256Number(const juce::String& text)
{
    const juce::SHA256 digest(text.toUTF8());
    juce::BigInteger number;
    number.loadFromMemoryBlock(digest.getRawData());
    return number;
}

juce::RSAKey rsaKeyFromText(const juce::String& text)
{
    if (!text.containsChar(','))
        return {};

    const juce::RSAKey key(text.trim());
    const auto parts = juce::StringArray::fromTokens(key.toString(), ",", {});
    if (parts[0] == "0" || parts[1] == "0")
        return {};

    return key;
}

bool verifySignature(const juce::var& document, const juce::RSAKey& key)
{
    const auto& sigValue = document["sig"];
    if (!sigValue.isString() || sigValue.toString().isEmpty() || !key.isValid())
        return false;

    juce::BigInteger value;
    value.parseString(sigValue.toString(), 16);

    if (!isWithinModulus(value, modulusOf(key)))
        return false;

    if (!key.applyToValue(value))
        return false;

    return value.compare(sha256Number(canonicalJson(document))) == 0;
}

juce::var verifySignedJson(const juce::String& text, const juce::RSAKey& key)
{
    const auto document = parseBoundedJson(text);

    if (document.getDynamicObject() != nullptr && verifySignature(document, key))
        return document;

    return {};
}

} // namespace orbel::online
