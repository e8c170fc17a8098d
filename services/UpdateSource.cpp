/*
 * Gives the update description's address and the key its signature must verify with. Each is read
 * from settings, with a built-in default.
 */
#include "services/UpdateSource.h"

#include "services/Settings.h"
#include "services/UpdateSignature.h"

namespace orbel::online
{

const char* const defaultUpdateAddress = "https://www.orbeldsp.com/updates/solk.json";

// Only the public half is here; the private half signs update descriptions and never enters the repository.
const char* const productPublicKey =
    "3,bf36004e6e784f1f7eb845e02918f4851dac69d08c3b3600dd4049a3d88c236c3c4ff83569bb309b29ba5c43961e1798f2"
    "470d0cde7bf84f7f15e54d4341508751dbaf37fa4663d75970d06ccd27879ccb3ebaf8d4023b1acb70a3105a0715607de6f1"
    "96b7d679c18aeb82821026c8357abd1bc5c1f399aa62f9643c7290a9a7b105744c54c8cda2c078bfa8510a8ed556bdd116d2"
    "2d6eaf80604c693a87a9c8c3643be04c8b8c33a92e20dd475877c61f9500d5604c50e98df06ce1d3eed7ddedfede6349d83d"
    "b6e53bb9208e71ff0ceffaab583186fa46869d06bc62d69e306f5c08b2bff573fc7c3560b95f7ac3294173c8a1b1dbd8030a"
    "6d41f383c72381";

juce::URL updateDescriptionUrl()
{
    // A "updateUrl" setting replaces the default address.
    return juce::URL(settings::get()->getValue("updateUrl", defaultUpdateAddress));
}

juce::RSAKey updatePublicKey()
{
    // Text without a comma, or with a zero exponent or modulus, gives an invalid key.
    // verifySignature then refuses every description.
    return rsaKeyFromText(settings::get()->getValue("updatePublicKey", productPublicKey));
}

} // namespace orbel::online
