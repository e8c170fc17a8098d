#pragma once

#include "services/CanonicalJson.h"
#include "services/UpdateSignature.h"

// A key pair of the tests' own (never the product's) and a signer that follows the update description rule.
struct TestSigningKey
{
    juce::RSAKey publicKey, privateKey;

    static const TestSigningKey& shared()
    {
        static const TestSigningKey key(512);
        return key;
    }

    explicit TestSigningKey(int bits) { juce::RSAKey::createKeyPair(publicKey, privateKey, bits); }

    juce::String signatureFor(const juce::var& document) const
    {
        auto value = orbel::online::sha256Number(orbel::online::canonicalJson(document));
        privateKey.applyToValue(value);
        return value.toString(16);
    }

    // The document text with a valid "sig" appended as its last member.
    juce::String signedText(const juce::String& unsignedJson) const
    {
        auto document = juce::JSON::parse(unsignedJson);
        document.getDynamicObject()->setProperty("sig", signatureFor(document));
        return juce::JSON::toString(document, true);
    }
};
