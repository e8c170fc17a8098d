#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

namespace orbel::online
{

// The SHA-256 digest of text's UTF-8 bytes as a number; digest byte 0 is the least significant byte.
juce::BigInteger sha256Number(const juce::String& text);

// A key from its text form "exponent,modulus" (hexadecimal); an invalid key when the text is not of that
// form.
juce::RSAKey rsaKeyFromText(const juce::String& text);

// True when the document's "sig" (hexadecimal text s, 0 < s < modulus) raised to the key's exponent modulo
// its modulus equals sha256Number (canonicalJson (document)): textbook RSA over the digest.
bool verifySignature(const juce::var& document, const juce::RSAKey& key);

// The parsed object when text is a JSON object whose signature verifies with key; a void var otherwise.
juce::var verifySignedJson(const juce::String& text, const juce::RSAKey& key);

} // namespace orbel::online
