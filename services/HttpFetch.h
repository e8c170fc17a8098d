#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orbel::online
{

// A blocking HTTP request: (address, body, connection time-out in ms) to the response body, empty on failure.
using FetchFunction = std::function<juce::String(const juce::URL&, const juce::String&, int)>;

// The most a response body may hold; a longer answer is a failure.
constexpr int maximumResponseBytes = 64 * 1024;

// The most redirects one request follows.
constexpr int maximumRedirects = 5;

// "SOLK/1.0.1 (" + the operating-system name + ")".
juce::String userAgent();

// Only https addresses are fetched; plain http only to a loopback host (127.x.x.x, localhost, [::1]).
// Addresses with user information ("user@host") are refused outright.
bool isAllowedFetchAddress(const juce::URL& url);

// A redirect's target meets the policy above and never leaves https for plain http, not even to a loopback
// host.
bool isAllowedRedirect(const juce::URL& from, const juce::URL& to);

// GET when body is empty, else POST of body as JSON. Returns the body of a 200 answer (or one without a
// status), or an empty string on any failure: a refused address, no connection, an error status, a body over
// maximumResponseBytes, the whole request outlasting twice timeoutMs, or the calling thread being asked to
// exit. Redirects are followed for up to maximumRedirects hops, each to an address the policy above allows
// and all within the one deadline; a longer chain is a failure.
juce::String httpFetch(const juce::URL& url, const juce::String& body, int timeoutMs);

// Why the calling thread's last httpFetch gave no answer, for the log: "status 404", "no connection",
// "timed out", "answer over 65536 bytes", ... (never anything of the body); empty after an answer or after
// forgetFetchFailure.
juce::String lastFetchFailure();
void forgetFetchFailure();

} // namespace orbel::online
