/*
 * Turns an accepted update description into an UpdateInfo, reading each member only when it has
 * the expected shape.
 */
#include "services/UpdateInfo.h"

namespace orbel::online
{

bool UpdateInfo::hasDownload() const
{
    const juce::String scheme = "https://";
    return downloadUrl.startsWithIgnoreCase(scheme) && downloadUrl.length() > scheme.length();
}

namespace
{
// The member of "download" that holds this platform's installer.
const char* downloadMember()
{
#if JUCE_LINUX
    return "linux";
#else
    return "win";
#endif
}
} // namespace

UpdateInfo updateInfoFrom(const juce::var& document)
{
    UpdateInfo info;
    info.latest = document["latest"].toString();
    info.released = document["released"].toString();
    info.critical = static_cast<bool>(document["critical"]);

    const auto& download = document["download"];
    // A "download" that is not an object leaves downloadUrl empty, so hasDownload is false.
    if (download.getDynamicObject() != nullptr)
        info.downloadUrl = download[downloadMember()].toString();

    // A missing or non-array "notes" leaves notes empty.
    if (const auto* notes = document["notes"].getArray())
        for (const auto& note : *notes)
            info.notes.add(note.toString());

    return info;
}

} // namespace orbel::online
