/*
 * Turns a redirect's Location value into an absolute address, working on the text of the answering
 * address rather than on parsed URL parts. redirectTarget refuses empty or white-space values and
 * a base without a scheme. resolved then picks a case by the value's leading characters, using
 * helpers that cut an address to its origin, to its path without a query, or to its folder. The
 * result is built without parsing, and any fragment is cut off.
 */
#include "services/HttpRedirect.h"

namespace orbel::online
{

namespace
{
bool hasScheme(const juce::String& location)
{
    const auto schemeEnd = location.indexOf("://");
    return schemeEnd > 0 &&
           location.substring(0, schemeEnd)
               .containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
}

bool hasSpaceOrControl(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f)
            return true;
    return false;
}

// "https://host:port" of an absolute address.
juce::String originOf(const juce::String& address)
{
    const auto authorityStart = address.indexOf("://") + 3;
    const auto pathStart = address.indexOfAnyOf("/?#", authorityStart);
    return pathStart < 0 ? address : address.substring(0, pathStart);
}

// The address up to its query or fragment.
juce::String withoutQuery(const juce::String& address)
{
    const auto end = address.indexOfAnyOf("?#", address.indexOf("://") + 3);
    return end < 0 ? address : address.substring(0, end);
}

// The address's folder with its closing "/": "https://host/a/b.json" gives "https://host/a/".
juce::String folderOf(const juce::String& address)
{
    const auto path = withoutQuery(address);
    const auto origin = originOf(path);
    const auto rest = path.substring(origin.length());
    return origin + (rest.containsChar('/') ? rest.upToLastOccurrenceOf("/", true, false) : "/");
}

juce::String resolved(const juce::String& from, const juce::String& location)
{
    if (hasScheme(location))
        return location;
    if (location.startsWith("//"))
        return from.upToFirstOccurrenceOf("://", false, false) + ":" + location;
    if (location.startsWithChar('/'))
        return originOf(from) + location;
    if (location.startsWithChar('?'))
        return withoutQuery(from) + location;
    return folderOf(from) + location;
}
} // namespace

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool redirectKeepsBody(int status)
{
    return status == 307 || status == 308;
}

juce::URL redirectTarget(const juce::URL& from, const juce::String& location)
{
    const auto value = location.trim();
    const auto base = from.toString(true);
    // The answering address must be absolute, since every resolution case cuts it at its "://".
    if (value.isEmpty() || hasSpaceOrControl(value) || !hasScheme(base))
        return {};

    // Taken as written: parsing would re-encode the query.
    return juce::URL::createWithoutParsing(resolved(base, value).upToFirstOccurrenceOf("#", false, false));
}

} // namespace orbel::online
