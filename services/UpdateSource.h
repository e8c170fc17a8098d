#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

namespace orbel::online
{

// Where the update description comes from and the key that must have signed it, both settings so that a
// deployment can change them: "updateUrl" (default the maker's address) and "updatePublicKey" (the public
// half of the product's key in RSAKey text form, "exponent,modulus" in hexadecimal).
extern const char* const defaultUpdateAddress;
extern const char* const productPublicKey;

juce::URL updateDescriptionUrl();
juce::RSAKey updatePublicKey();

} // namespace orbel::online
