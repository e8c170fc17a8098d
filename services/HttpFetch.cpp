/*
 * Fetches one HTTP or HTTPS answer with a blocking stream, checking the starting address and every
 * redirect hop against the address policy before it is contacted. httpFetch runs a loop of hops
 * that share one deadline. Each hop opens a stream that follows no redirects itself, and a
 * redirect status sends the loop on to the resolved Location. The body is read in chunks into a
 * block capped one byte past maximumResponseBytes, so an over-long answer is caught without
 * reading all of it. Every failure stores a reason in a thread-local string that lastFetchFailure
 * reads back, and each call clears that string first.
 */
#include "services/HttpFetch.h"

#include "services/HttpDeadline.h"
#include "services/HttpRedirect.h"

namespace orbel::online
{

namespace
{
constexpr int readChunkBytes = 4096;

juce::String authorityOf(const juce::String& address)
{
    const auto afterScheme = address.fromFirstOccurrenceOf("://", false, false);
    const auto end = afterScheme.indexOfAnyOf("/?#");
    return end < 0 ? afterScheme : afterScheme.substring(0, end);
}

juce::String hostOf(const juce::String& authority)
{
    // A bracketed IPv6 host keeps its brackets, so "[::1]:8080" gives "[::1]", the form
    // isLoopbackHost compares against. Otherwise the port after the first colon is cut off.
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

// Why the calling thread's last fetch gave no answer.
thread_local juce::String lastFailure;

// Records the reason for lastFetchFailure and returns the empty answer that callers treat as
// failure, so each error path is a single return.
juce::String failed(const juce::String& why)
{
    lastFailure = why;
    return {};
}

// The transport reports a refused or failed connection as a stream without a status that breaks off at once.
juce::String incompleteReason(bool tooLong, int status, const juce::MemoryBlock& received)
{
    // A declared or received length past the cap is reported as too long before any other reason.
    if (tooLong || (int)received.getSize() > maximumResponseBytes)
        return "answer over " + juce::String(maximumResponseBytes) + " bytes";
    // No status and no bytes at all is read as a refused connection; anything else is a transfer
    // that stopped early.
    return status == 0 && received.isEmpty() ? "no connection" : "transfer broken off";
}

bool isAcceptedStatus(int status)
{
    // A stream without a status is let through as well as 200; incompleteReason later separates
    // one that broke off from one that delivered.
    return status == 0 || status == 200;
}

// Reads the whole body; false when it is longer than maximumResponseBytes or the transfer broke off.
bool readCappedBody(juce::WebInputStream& stream, juce::MemoryBlock& body)
{
    char chunk[readChunkBytes];

    while (!stream.isExhausted())
    {
        // Reads at most one byte beyond the cap. With 65000 bytes held, room is 65536 + 1 - 65000
        // = 537, so an answer even one byte too long ends with a size over the cap.
        const auto room = maximumResponseBytes + 1 - (int)body.getSize();
        const auto got = stream.read(chunk, juce::jmin(readChunkBytes, room));

        if (got <= 0)
            break;

        body.append(chunk, (size_t)got);

        if ((int)body.getSize() > maximumResponseBytes)
            return false;
    }

    // Running out without a stream error means the body is complete; an error means it was cut
    // short.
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

    // User information in the authority is refused even over https, and so is an address with no
    // authority at all.
    if (authority.isEmpty() || authority.containsChar('@'))
        return false;

    if (address.startsWithIgnoreCase("https://"))
        return true;

    return address.startsWithIgnoreCase("http://") && isLoopbackHost(hostOf(authority));
}

bool isAllowedRedirect(const juce::URL& from, const juce::URL& to)
{
    const auto isSecure = [](const juce::URL& url)
    { return url.toString(false).startsWithIgnoreCase("https://"); };
    // A hop may move from http up to https or stay on one scheme, but never go from https down to
    // http.
    return isAllowedFetchAddress(to) && (isSecure(to) || !isSecure(from));
}

juce::String lastFetchFailure()
{
    return lastFailure;
}

void forgetFetchFailure()
{
    lastFailure.clear();
}

juce::String httpFetch(const juce::URL& url, const juce::String& body, int timeoutMs)
{
    lastFailure.clear();
    // One deadline covers the whole chain of hops: twice the time-out, and 2 ms when timeoutMs is
    // zero or negative.
    HttpDeadline deadline(2 * juce::jmax(timeoutMs, 1));
    auto address = url;
    bool post = body.isNotEmpty();

    for (int hop = 0; hop <= maximumRedirects; ++hop)
    {
        // Only the first address is checked here; every later address was already checked by
        // isAllowedRedirect before being taken.
        if (hop == 0 && !isAllowedFetchAddress(address))
            return failed("address outside the fetch policy");

        const auto target =
            post ? address.withPOSTData(juce::MemoryBlock(body.toRawUTF8(), body.getNumBytesAsUTF8()))
                 : address;

        // Redirects are followed here, not by the transport, so that every hop meets the address policy.
        juce::WebInputStream stream(target, post);
        stream.withExtraHeaders(requestHeaders(post))
            .withConnectionTimeout(timeoutMs)
            .withNumRedirectsToFollow(0);

        const HttpDeadline::Watch watch(deadline, stream);

        // A connect that fails after the deadline has passed is reported as a time-out rather than
        // as a refused connection.
        if (!stream.connect(nullptr))
            return failed(deadline.expired() ? "timed out" : "no connection");

        const auto status = stream.getStatusCode();
        if (isRedirectStatus(status))
        {
            // JUCE 7's curl transport drops the first response header: a server that sends "Location"
            // first is not followed, which refuses the request rather than sending it anywhere.
            const auto next = redirectTarget(address, stream.getResponseHeaders()["Location"]);
            if (!isAllowedRedirect(address, next))
                return failed("redirect outside the fetch policy");
            address = next;
            // Once a 301, 302 or 303 drops the body, later hops stay GET even if they answer 307
            // or 308.
            post = post && redirectKeepsBody(status);
            continue;
        }

        if (!isAcceptedStatus(status))
            return failed("status " + juce::String(status));

        juce::MemoryBlock received;
        // A declared length over the cap fails without reading. An unknown length (negative)
        // passes here and is capped while reading.
        const bool tooLong = stream.getTotalLength() > maximumResponseBytes;
        const bool complete = !tooLong && readCappedBody(stream, received);
        // The deadline is checked before completeness, so a read that the deadline cut short
        // reports a time-out.
        if (deadline.expired())
            return failed("timed out");
        if (!complete)
            return failed(incompleteReason(tooLong, status, received));

        return received.toString();
    }

    // Reached when six answers in a row, hops 0 to 5, were all redirects.
    return failed("more than " + juce::String(maximumRedirects) + " redirects");
}

} // namespace orbel::online
