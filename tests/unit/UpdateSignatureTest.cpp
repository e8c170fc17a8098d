/*
 * Checks the signature layer of the update description. sha256Number turns a SHA-256 digest into a
 * number. verifySignedJson returns the parsed object only when its "sig" member verifies against
 * the given RSA key, and a void var otherwise. rsaKeyFromText rebuilds a key from its text form.
 * Every test signs with TestSigningKey's shared key, and every refusal is checked through isVoid
 * so it stands apart from any parsed value.
 */
#include "services/UpdateSignature.h"

#include "TestSigningKey.h"

#include <gtest/gtest.h>

namespace orbel::online
{

namespace
{
const char* const description =
    R"({"product":"SOLK","latest":"1.2.0","released":"2026-12-01","critical":false,)"
    R"("download":{"win":"https://example.invalid/solk.exe"},"notes":["Faster meters"]})";

// Parses the JSON, sets or replaces "sig" on its root object and writes it back on one line. The
// text must parse to an object here.
juce::String withSig(const juce::String& json, const juce::String& sig)
{
    auto document = juce::JSON::parse(json);
    document.getDynamicObject()->setProperty("sig", sig);
    return juce::JSON::toString(document, true);
}

// An RSAKey's text form is two hex numbers joined by a comma. The one after the comma is read back
// as the modulus n, for the cases that push a signature to n or past it.
juce::BigInteger modulusOf(const juce::RSAKey& key)
{
    juce::BigInteger n;
    n.parseString(key.toString().fromFirstOccurrenceOf(",", false, false), 16);
    return n;
}
} // namespace

// toString(16) prints the most significant byte first, so the expected text is the digest read
// backwards, byte by byte.
TEST(Sha256Number, LoadsTheDigestLeastSignificantByteFirst)
{
    // SHA-256 of "abc" is ba7816bf...f20015ad; byte 0 (0xba) is the lowest byte of the number.
    const auto number = sha256Number("abc");
    EXPECT_EQ(number.toString(16), "ad1500f261ff10b49c7a1796a36103b02322ae5dde404141eacf018fbf1678ba");
}

TEST(UpdateSignature, AcceptsADocumentSignedWithTheMatchingKey)
{
    const auto& key = TestSigningKey::shared();
    const auto text = key.signedText(description);

    // On success the result is the parsed document itself, so its members can be read straight off
    // it.
    const auto document = verifySignedJson(text, key.publicKey);
    ASSERT_TRUE(document.isObject());
    EXPECT_EQ(document["latest"].toString(), "1.2.0");
}

// The signature is made over the body without "sig", then placed first, placed last and written in
// upper-case hex. All three must verify, so neither the position of "sig" nor the case of its hex
// letters may matter, and the unknown nested "future" member is covered like any other.
TEST(UpdateSignature, SignatureMayStandAnywhereAndCoversUnknownMembers)
{
    const auto& key = TestSigningKey::shared();
    const juce::String body = R"("product":"SOLK","latest":"1.2.0","future":{"x":[1,2]})";
    const auto sig = key.signatureFor(juce::JSON::parse("{" + body + "}"));

    EXPECT_TRUE(verifySignedJson(R"({"sig":")" + sig + "\"," + body + "}", key.publicKey).isObject());
    EXPECT_TRUE(verifySignedJson("{" + body + R"(,"sig":")" + sig + "\"}", key.publicKey).isObject());
    EXPECT_TRUE(
        verifySignedJson(R"({"sig":")" + sig.toUpperCase() + "\"," + body + "}", key.publicKey).isObject());
}

// Every case must come back void. "signature plus modulus" equals the good value modulo n and
// "modulus itself" equals zero modulo n, so both must be refused even though they reduce to a good
// or trivial signature. "reordered members" keeps the same members and signature, so the signed
// bytes must depend on member order.
TEST(UpdateSignature, RefusesEveryDocumentThatDoesNotVerify)
{
    const auto& key = TestSigningKey::shared();
    const auto goodSig = key.signatureFor(juce::JSON::parse(description));
    const auto n = modulusOf(key.publicKey);
    auto sigPlusModulus = n;
    juce::BigInteger goodValue;
    goodValue.parseString(goodSig, 16);
    sigPlusModulus += goodValue;

    // A second key of its own, so the good signature meets a key that did not make it.
    const TestSigningKey otherKey(512);

    struct Case
    {
        const char* what;
        juce::String text;
        juce::RSAKey key;
    };
    const Case cases[] = {
        {"missing sig", description, key.publicKey},
        {"empty sig", withSig(description, ""), key.publicKey},
        {"sig not a string", R"({"product":"SOLK","latest":"1.2.0","sig":12})", key.publicKey},
        {"changed member", withSig(juce::String(description).replace("1.2.0", "1.2.1"), goodSig),
         key.publicKey},
        {"reordered members",
         withSig(R"({"latest":"1.2.0","product":"SOLK","released":"2026-12-01","critical":false,)"
                 R"("download":{"win":"https://example.invalid/solk.exe"},"notes":["Faster meters"]})",
                 goodSig),
         key.publicKey},
        {"bad signature", withSig(description, "1234abcd"), key.publicKey},
        {"zero", withSig(description, "0"), key.publicKey},
        {"negative", withSig(description, "-" + goodSig), key.publicKey},
        {"signature plus modulus", withSig(description, sigPlusModulus.toString(16)), key.publicKey},
        {"modulus itself", withSig(description, n.toString(16)), key.publicKey},
        {"wrong key", withSig(description, goodSig), otherKey.publicKey},
        {"invalid key", withSig(description, goodSig), juce::RSAKey()},
        {"malformed json", withSig(description, goodSig).dropLastCharacters(1), key.publicKey},
        {"not an object", "[1,2,3]", key.publicKey},
        {"empty text", "", key.publicKey},
    };

    // The streamed name tells which case failed in gtest's output.
    for (const auto& c : cases)
        EXPECT_TRUE(verifySignedJson(c.text, c.key).isVoid()) << c.what;
}

// The text form must round-trip to an equal key. An empty text, a text that is no key, and "3,"
// with its second part empty must all give an invalid key.
TEST(UpdateSignature, KeysComeFromTheirTextForm)
{
    const auto& key = TestSigningKey::shared();
    EXPECT_EQ(rsaKeyFromText(key.publicKey.toString()), key.publicKey);
    EXPECT_FALSE(rsaKeyFromText("").isValid());
    EXPECT_FALSE(rsaKeyFromText("not a key").isValid());
    EXPECT_FALSE(rsaKeyFromText("3,").isValid());
}

} // namespace orbel::online
