#pragma once

#include <juce_core/juce_core.h>

namespace orbel::online
{

// The answers that send the client elsewhere: 301, 302, 303, 307 and 308.
bool isRedirectStatus(int status);

// Whether the request that follows a redirect with this status still sends its body: only 307 and 308 keep
// the method; the others continue with a GET, as browsers do.
bool redirectKeepsBody(int status);

// The address a "Location" value points at, resolved against the address that answered: absolute,
// scheme-relative ("//host/path"), host-relative ("/path"), query-only ("?q") or relative to the answering
// address's folder; any fragment is dropped. An empty URL when the value is empty or holds white space or
// control characters. The result is not checked against the fetch policy here.
juce::URL redirectTarget(const juce::URL& from, const juce::String& location);

} // namespace orbel::online
