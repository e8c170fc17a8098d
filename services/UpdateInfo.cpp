#include "services/UpdateInfo.h"

namespace orbel::online
{

bool UpdateInfo::hasDownload() const
{
    const juce::String scheme = "https://";
    return downloadUrl.startsWithIgnoreCase(scheme) && downloadUrl.length() > scheme.length();
}

UpdateInfo updateInfoFrom(const juce::var& document)
{
    UpdateInfo info;
    info.latest = document["latest"].toString();
    info.released = document["released"].toString();
    info.critical = static_cast<bool>(document["critical"]);

    const auto& download = document["download"];
    if (download.getDynamicObject() != nullptr)
        info.downloadUrl = download["win"].toString();

    if (const auto* notes = document["notes"].getArray())
        for (const auto& note : *notes)
            info.notes.add(note.toString());

    return info;
}

} // namespace orbel::online
