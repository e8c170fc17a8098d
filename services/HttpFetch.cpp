#include "services/HttpFetch.h"

#include "services/HttpDeadline.h"

namespace orbel::online
{

namespace
{
constexpr int maximumRedirects = 5;
constexpr int readChunkBytes = 4096;

juce::String authorityOf(const juce::String& address)
{
    const auto afterScheme = address.fromFirstOccurrenceOf("://", false, false);
    const auto end = afterScheme.indexOfAnyOf("/?#");
    return end < 0 ? afterScheme : afterScheme.substring(0, end);
}

juce::String hostOf(const juce::String& authority)
{
    if (authority.startsWithChar('['))
        return authority.upToFirstOccurrenceOf("]", true, false);

    return authority.upToFirstOccurrenceOf(":", false, false);
}

bool isLoopbackHost(const juce::String& host)
{
    if (host.equalsIgnoreCase("localhost") || host == "[::1]")
        return true;

    juce::StringArray octets;
    octets.addTokens(host, ".", {});

    if (octets.size() != 4 || octets[0] != "127")
        return false;

    for (const auto& octet : octets)
        if (octet.isEmpty() || !octet.containsOnly("0123456789") || octet.length() > 3 ||
            octet.getIntValue() > 255)
            return false;

    return true;
}

juce::String requestHeaders(bool hasBody)
{
    juce::String headers = "User-Agent: " + userAgent();

    if (hasBody)
        headers << "\r\nContent-Type: application/json";

    return headers;
}

bool isAcceptedStatus(int status)
{
    return status == 0 || status == 200;
}

// Reads the whole body; false when it is longer than maximumResponseBytes or the transfer broke off.
bool readCappedBody(juce::WebInputStream& stream, juce::MemoryBlock& body)
{
    char chunk[readChunkBytes];

    while (!stream.isExhausted())
    {
        const auto room = maximumResponseBytes + 1 - (int)body.getSize();
        const auto got = stream.read(chunk, juce::jmin(readChunkBytes, room));

        if (got <= 0)
            break;

        body.append(chunk, (size_t)got);

        if ((int)body.getSize() > maximumResponseBytes)
            return false;
    }

    return !stream.isError();
}
} // namespace

juce::String userAgent()
{
    return "SOLK/1.0.1 (" + juce::SystemStats::getOperatingSystemName() + ")";
}

bool isAllowedFetchAddress(const juce::URL& url)
{
    const auto address = url.toString(false);
    const auto authority = authorityOf(address);

    if (authority.isEmpty() || authority.containsChar('@'))
        return false;

    if (address.startsWithIgnoreCase("https://"))
        return true;

    return address.startsWithIgnoreCase("http://") && isLoopbackHost(hostOf(authority));
}

juce::String httpFetch(const juce::URL& url, const juce::String& body, int timeoutMs)
{
    if (!isAllowedFetchAddress(url))
        return {};

    const bool post = body.isNotEmpty();
    const auto target =
        post ? url.withPOSTData(juce::MemoryBlock(body.toRawUTF8(), body.getNumBytesAsUTF8())) : url;

    juce::WebInputStream stream(target, post);
    stream.withExtraHeaders(requestHeaders(post))
        .withConnectionTimeout(timeoutMs)
        .withNumRedirectsToFollow(maximumRedirects);

    juce::MemoryBlock received;
    {
        const HttpDeadline deadline(stream, 2 * juce::jmax(timeoutMs, 1));

        if (!stream.connect(nullptr) || !isAcceptedStatus(stream.getStatusCode()))
            return {};

        if (stream.getTotalLength() > maximumResponseBytes || !readCappedBody(stream, received))
            return {};

        if (deadline.expired())
            return {};
    }

    return received.toString();
}

} // namespace orbel::online
