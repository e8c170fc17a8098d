#include "services/SettingsFile.h"

#include "services/SettingsLock.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace orbel::settings
{

SharedSettingsFile::SharedSettingsFile(const juce::File& settingsFile, const Options& fileOptions)
    : juce::PropertiesFile(settingsFile, fileOptions), readOnlyOptions(fileOptions),
      lastSynchronised(getAllProperties()), lastStamp(stampOnDisk())
{
    readOnlyOptions.doNotSave = true;
    readOnlyOptions.millisecondsBeforeSaving = -1;
}

juce::File SharedSettingsFile::lockFile() const
{
    return getFile().getSiblingFile(getFile().getFileNameWithoutExtension() + ".lock");
}

void SharedSettingsFile::refresh()
{
    const juce::ScopedLock objectLock(getLock());
    if (stampOnDisk() == lastStamp)
        return;
    const FileLock writersLock(lockFile());
    synchronise();
}

void SharedSettingsFile::update(const std::function<void(juce::PropertiesFile&)>& change)
{
    const juce::ScopedLock objectLock(getLock());
    const FileLock writersLock(lockFile());
    synchronise();
    updating = true;
    change(*this);
    updating = false;
    synchronise();
}

void SharedSettingsFile::propertyChanged()
{
    // Called by setValue and removeValue with the object's lock held.
    if (!updating)
    {
        const FileLock writersLock(lockFile());
        synchronise();
    }
    sendChangeMessage();
}

SharedSettingsFile::DiskStamp SharedSettingsFile::stampOnDisk() const
{
    // Every save replaces the file by renaming a new one over it, so the inode alone tells most changes
    // apart.
#if JUCE_WINDOWS
    const auto file = getFile();
    return {0, file.getLastModificationTime().toMilliseconds(), file.existsAsFile() ? file.getSize() : -1};
#else
    struct stat info;
    if (::stat(getFile().getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return {(juce::int64)info.st_ino, (juce::int64)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec,
            (juce::int64)info.st_size};
#endif
}

std::optional<juce::StringPairArray> SharedSettingsFile::readFromDisk() const
{
    juce::PropertiesFile onDisk(getFile(), readOnlyOptions);
    if (!onDisk.isValidFile())
        return std::nullopt;
    return onDisk.getAllProperties();
}

// Keys this object changed or removed since it last synchronised keep its values; every other key takes
// the file's.
juce::StringPairArray SharedSettingsFile::mergedWithLocalChanges(const juce::StringPairArray& onDisk)
{
    const auto& local = getAllProperties();
    auto merged = onDisk;
    const auto& keys = local.getAllKeys();
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys[i];
        const auto& value = local.getAllValues()[i];
        const bool known = lastSynchronised.getAllKeys().contains(key);
        if (!known || lastSynchronised[key] != value)
            merged.set(key, value);
    }
    const auto& previousKeys = lastSynchronised.getAllKeys();
    for (const auto& key : previousKeys)
        if (!keys.contains(key))
            merged.remove(juce::StringRef(key));
    return merged;
}

// Caller holds the object's lock and the writers' lock.
void SharedSettingsFile::synchronise()
{
    // A file that cannot be read is no other writer's removal of every key: this object's last view of it
    // stands in, and the next write puts the whole file back.
    const auto onDisk = readFromDisk().value_or(lastSynchronised);
    const auto merged = mergedWithLocalChanges(onDisk);
    getAllProperties() = merged;

    const bool written = merged == onDisk || save();
    // After a failed write the local changes stay different from the file and are tried again next time.
    lastSynchronised = written ? merged : onDisk;
    lastStamp = stampOnDisk();
}

} // namespace orbel::settings
