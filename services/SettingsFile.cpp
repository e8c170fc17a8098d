#include "services/SettingsFile.h"

#include "services/Log.h"
#include "services/SettingsDamagedCopy.h"
#include "services/SettingsFormat.h"
#include "services/SettingsLock.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace orbel::settings
{
namespace
{
juce::PropertiesFile::Options withoutSavingByTheFramework(juce::PropertiesFile::Options options)
{
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

// Appends the changes that turn before into after, one per key.
void addChangesBetween(const juce::StringPairArray& before, const juce::StringPairArray& after,
                       std::vector<SharedSettingsFile::Change>& changes)
{
    for (int i = 0; i < after.size(); ++i)
    {
        const auto key = after.getAllKeys()[i];
        const auto value = after.getAllValues()[i];
        if (!before.containsKey(key) || before[key] != value)
            changes.push_back([key, value](juce::PropertiesFile& file) { file.setValue(key, value); });
    }
    for (const auto& key : before.getAllKeys())
        if (!after.containsKey(key))
            changes.push_back([key](juce::PropertiesFile& file) { file.removeValue(key); });
}
} // namespace

class SharedSettingsFile::RetryTimer : public juce::Timer
{
  public:
    explicit RetryTimer(SharedSettingsFile& settings) : owner(settings) {}
    void timerCallback() override { owner.retryUnwrittenChanges(); }

  private:
    SharedSettingsFile& owner;
};

// The framework's base gets no file, so that it neither reads nor writes one.
SharedSettingsFile::SharedSettingsFile(const juce::File& settingsFile, const Options& fileOptions)
    : juce::PropertiesFile(juce::File(), withoutSavingByTheFramework(fileOptions)),
      settingsPath(settingsFile), retryTimer(std::make_unique<RetryTimer>(*this))
{
    const juce::ScopedLock objectLock(getLock());
    lastStamp = stampOnDisk();
    confirmed = readSettingsFile(settingsPath).values;
    showUnwrittenChangesOn(confirmed);
}

SharedSettingsFile::~SharedSettingsFile()
{
    retryTimer.reset();
    const juce::ScopedLock objectLock(getLock());
    if (unwritten.empty())
        return;
    const FileLock writersLock(lockFile(), lockWaitMs);
    if (!writersLock.isLocked() || !writeChanges())
        appendLogLine("Settings changes not saved at shutdown: " + settingsPath.getFullPathName());
}

juce::File SharedSettingsFile::lockFile() const
{
    return settingsPath.getSiblingFile(settingsPath.getFileNameWithoutExtension() + ".lock");
}

void SharedSettingsFile::refresh()
{
    const juce::ScopedLock objectLock(getLock());
    const auto stamp = stampOnDisk();
    if (stamp == lastStamp)
        return;
    lastStamp = stamp;

    // Every writer replaces the file in one rename, so it is read whole without the writers' lock.
    const auto onDisk = readSettingsFile(settingsPath);
    if (onDisk.state == SettingsOnDisk::State::unreadable)
        return; // this object's view stands until the next write moves the file aside
    confirmed = onDisk.values;
    showUnwrittenChangesOn(confirmed);
}

void SharedSettingsFile::update(Change change)
{
    const juce::ScopedLock objectLock(getLock());
    const FileLock writersLock(lockFile(), unwritten.empty() ? lockWaitMs : 0);
    unwritten.push_back(std::move(change));
    if (writersLock.isLocked())
    {
        writeChanges();
        return;
    }

    replaying = true;
    unwritten.back()(*this);
    replaying = false;
    shown = getAllProperties();
    sendChangeMessage();
    scheduleRetry();
}

void SharedSettingsFile::propertyChanged()
{
    // Called by setValue and removeValue with the object's lock held.
    if (replaying)
        return;
    // Once one change waits for the lock, later ones only try it: they are written together.
    const bool lockWasBusy = !unwritten.empty();
    recordLocalChange();
    sendChangeMessage();
    writeUnderLock(lockWasBusy ? 0 : lockWaitMs);
}

void SharedSettingsFile::recordLocalChange()
{
    addChangesBetween(shown, getAllProperties(), unwritten);
    shown = getAllProperties();
}

void SharedSettingsFile::showUnwrittenChangesOn(const juce::StringPairArray& base)
{
    replaying = true;
    getAllProperties() = base;
    for (const auto& change : unwritten)
        change(*this);
    replaying = false;
    shown = getAllProperties();
}

void SharedSettingsFile::writeUnderLock(int waitMs)
{
    const FileLock writersLock(lockFile(), waitMs);
    if (writersLock.isLocked())
        writeChanges();
    else
        scheduleRetry();
}

// Caller holds the object's lock and the writers' lock. A failed write keeps the changes for the next one.
bool SharedSettingsFile::writeChanges()
{
    const auto onDisk = readSettingsFile(settingsPath);
    const bool readable = onDisk.state != SettingsOnDisk::State::unreadable;
    // A file that cannot be read is no other writer's removal of every key: this object's last view of it
    // stands in, and the write puts the whole file back.
    if (readable)
        confirmed = onDisk.values;
    showUnwrittenChangesOn(confirmed);

    const auto& result = getAllProperties();
    bool written = readable && result == onDisk.values;
    if (!written)
    {
        const bool keepAside = !readable && onDisk.worthKeeping;
        written = (!keepAside || moveDamagedSettingsAside(settingsPath, onDisk.refusal)) &&
                  writeSettingsFile(settingsPath, result);
    }
    if (written)
    {
        confirmed = result;
        unwritten.clear();
    }
    lastStamp = stampOnDisk();
    return written;
}

void SharedSettingsFile::retryUnwrittenChanges()
{
    const juce::ScopedLock objectLock(getLock());
    if (!unwritten.empty())
    {
        const FileLock writersLock(lockFile(), 0);
        if (!writersLock.isLocked())
            return;
        writeChanges(); // a failed write waits for the next change, as it always has
    }
    retryTimer->stopTimer();
}

void SharedSettingsFile::scheduleRetry()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && !retryTimer->isTimerRunning())
        retryTimer->startTimer(retryIntervalMs);
}

SharedSettingsFile::DiskStamp SharedSettingsFile::stampOnDisk() const
{
    // Every save replaces the file by renaming a new one over it, so the inode alone tells most changes
    // apart.
#if JUCE_WINDOWS
    return {0, settingsPath.getLastModificationTime().toMilliseconds(),
            settingsPath.existsAsFile() ? settingsPath.getSize() : -1};
#else
    struct stat info;
    if (::stat(settingsPath.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return {(juce::int64)info.st_ino, (juce::int64)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec,
            (juce::int64)info.st_size};
#endif
}

} // namespace orbel::settings
