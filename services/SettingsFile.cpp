#include "services/SettingsFile.h"

#include "services/Log.h"
#include "services/Settings.h"
#include "services/SettingsDamagedCopy.h"
#include "services/SettingsFormat.h"
#include "services/SettingsLock.h"
#include "services/UnnamedFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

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

// The changes that turn before into after, one per key: each key with the change that sets or removes it.
std::vector<std::pair<juce::String, SharedSettingsFile::Change>>
keyChangesBetween(const juce::StringPairArray& before, const juce::StringPairArray& after)
{
    std::vector<std::pair<juce::String, SharedSettingsFile::Change>> changes;
    for (int i = 0; i < after.size(); ++i)
    {
        const auto key = after.getAllKeys()[i];
        const auto value = after.getAllValues()[i];
        if (!before.containsKey(key) || before[key] != value)
            changes.emplace_back(key,
                                 [key, value](juce::PropertiesFile& file) { file.setValue(key, value); });
    }
    for (const auto& key : before.getAllKeys())
        if (!after.containsKey(key))
            changes.emplace_back(key, [key](juce::PropertiesFile& file) { file.removeValue(key); });
    return changes;
}
} // namespace

// Writes the waiting changes once the writers' lock is free, so that no caller waits for another process
// that keeps it. Started by the first change that finds the lock busy, it lives as long as the object.
class SharedSettingsFile::LockWaiter : public juce::Thread
{
  public:
    explicit LockWaiter(SharedSettingsFile& settings) : juce::Thread("SOLK settings"), owner(settings) {}

    ~LockWaiter() override
    {
        signalThreadShouldExit();
        woken.signal();
        notify();
        stopThread(-1);
    }

    // Caller holds the object's lock.
    void wake(int afterMs)
    {
        delayMs.store(afterMs);
        woken.signal();
        if (!isThreadRunning())
            startThread();
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            woken.wait(-1);
            if (const int delay = delayMs.exchange(0); delay > 0)
                wait(delay);
            if (!threadShouldExit())
                owner.writeOnceTheLockIsFree(*this);
        }
    }

  private:
    SharedSettingsFile& owner;
    juce::WaitableEvent woken;
    std::atomic<int> delayMs{0};
};

// The framework's base gets no file, so that it neither reads nor writes one.
SharedSettingsFile::SharedSettingsFile(const juce::File& settingsFile, const Options& fileOptions)
    : juce::PropertiesFile(juce::File(), withoutSavingByTheFramework(fileOptions)),
      settingsPath(settingsFile), whyInMemoryOnly(whyUnnamed(settingsFile)),
      lockWaiter(std::make_unique<LockWaiter>(*this))
{
    const juce::ScopedLock objectLock(getLock());
    if (keptInMemoryOnly())
        return;
    removeStaleTemporaryFiles(settingsPath);
    lastStamp = stampOnDisk();
    const auto onDisk = readSettingsFile(settingsPath);
    if (!onDisk.notRead)
    {
        if (keepsInMemory(onDisk.notRead))
            leaveTheFileAlone(onDisk.notRead);
        else
            noteReadFailure(onDisk.notRead);
        return;
    }
    for (const auto& key : onDisk.keysNotUtf8)
        appendLogLine("Settings value left out: its key \"" + key + "\" is not UTF-8 (" +
                      settingsPath.getFullPathName() + ")");
    confirmed = onDisk.values;
    showUnwrittenChangesOn(confirmed);
}

SharedSettingsFile::~SharedSettingsFile()
{
    lockWaiter.reset(); // first: its thread writes through this object
    if (unwritten.empty() || keptInMemoryOnly())
        return;
    const FileLock writersLock(lockFile(), lockWaitMs);
    const juce::ScopedLock objectLock(getLock());
    const auto written = writersLock.isLocked() ? writeChanges(0) : writersLock.opening();
    if (!writersLock.isLocked() || !written)
        appendLogLine(
            "Settings changes not saved at shutdown: " + settingsPath.getFullPathName() + " (" +
            (written ? "another program keeps " + lockFile().getFullPathName() : whyNotSaved(written)) + ")");
}

juce::File SharedSettingsFile::lockFile() const
{
    return settingsPath.getSiblingFile(settingsPath.getFileNameWithoutExtension() + ".lock");
}

void SharedSettingsFile::refresh()
{
    const juce::ScopedLock objectLock(getLock());
    if (keptInMemoryOnly())
        return;
    const auto stamp = stampOnDisk();
    if (stamp == lastStamp)
        return;
    lastStamp = stamp;

    // Every writer replaces the file in one rename, so it is read whole without the writers' lock.
    const auto onDisk = readSettingsFile(settingsPath);
    if (!onDisk.notRead)
    {
        if (keepsInMemory(onDisk.notRead))
            leaveTheFileAlone(onDisk.notRead);
        else
            noteReadFailure(onDisk.notRead);
        return;
    }
    readFailureLogged = false;
    if (onDisk.state == SettingsOnDisk::State::unreadable)
        return; // this object's view stands until the next write moves the file aside
    confirmed = onDisk.values;
    showUnwrittenChangesOn(confirmed);
}

DiskWrite SharedSettingsFile::update(Change change)
{
    const auto inMemoryOnly = [&]
    {
        change(*this); // shown, never written: propertyChanged keeps it here
        return whyInMemoryOnly;
    };

    bool waitForTheLock = false;
    {
        const juce::ScopedLock objectLock(getLock());
        if (keptInMemoryOnly())
            return inMemoryOnly();
        waitForTheLock = unwritten.empty();
    }
    // Waited for without the object's lock: readers on other threads go on meanwhile.
    const FileLock writersLock(lockFile(), waitForTheLock ? lockWaitHere() : 0);

    const juce::ScopedLock objectLock(getLock());
    if (keptInMemoryOnly())
        return inMemoryOnly();
    const int number = ++changesMade;
    if (writersLock.isLocked())
    {
        addPending({std::move(change), {}, number});
        return writeChanges(number);
    }

    replaying = true;
    change(*this);
    replaying = false;
    addPending({std::move(change), {}, number});
    shown = getAllProperties();
    sendChangeMessage();
    return notLocked(writersLock, number);
}

void SharedSettingsFile::propertyChanged()
{
    // Called by setValue and removeValue with the object's lock held.
    if (replaying)
        return;
    if (keptInMemoryOnly())
    {
        shown = getAllProperties();
        sendChangeMessage();
        return;
    }
    // Once one change waits for the lock, later ones only try it: they are written together.
    const bool lockWasBusy = !unwritten.empty();
    const int number = recordLocalChange();
    sendChangeMessage();
    writeWhenLocked(lockWasBusy ? 0 : lockWaitHere(), number);
}

// The message thread never waits for another writer: it paints and answers the host meanwhile.
int SharedSettingsFile::lockWaitHere() const
{
    return juce::MessageManager::existsAndIsCurrentThread() ? 0 : lockWaitMs;
}

int SharedSettingsFile::recordLocalChange()
{
    const int number = ++changesMade;
    for (auto& [key, change] : keyChangesBetween(shown, getAllProperties()))
        addPending({std::move(change), key, number});
    shown = getAllProperties();
    return number;
}

// A key's change replaces the key's earlier one unless a read-modify-write change lies between them, which
// may read it.
void SharedSettingsFile::addPending(Pending pending)
{
    if (pending.key.isNotEmpty())
        for (auto i = unwritten.size(); i-- > 0 && unwritten[i].key.isNotEmpty();)
            if (unwritten[i].key == pending.key)
            {
                unwritten.erase(unwritten.begin() + (std::ptrdiff_t)i);
                break;
            }
    keepBacklogBounded();
    unwritten.push_back(std::move(pending));
}

// However long the lock stays busy or the file unwritable, the backlog holds about one change per key. A few
// more are let wait as they are, so that read-modify-write changes made while another writer keeps the lock
// for a moment still run on that writer's content.
void SharedSettingsFile::keepBacklogBounded()
{
    constexpr int readModifyWriteChangesKept = 16;
    if ((int)unwritten.size() >= confirmed.size() + getAllProperties().size() + readModifyWriteChangesKept)
        collapseBacklog();
}

// The waiting changes become one change per key that they change, on the file's content as last read. What
// another writer changes in those keys before they are written is then replaced rather than merged.
void SharedSettingsFile::collapseBacklog()
{
    const auto view = getAllProperties();
    const auto lastShown = shown;
    showUnwrittenChangesOn(confirmed);
    std::vector<Pending> collapsed;
    for (auto& [key, change] : keyChangesBetween(confirmed, getAllProperties()))
        collapsed.push_back({std::move(change), key, 0});
    unwritten = std::move(collapsed);
    getAllProperties() = view;
    shown = lastShown;
}

void SharedSettingsFile::showUnwrittenChangesOn(const juce::StringPairArray& base)
{
    replaying = true;
    getAllProperties() = base;
    for (const auto& pending : unwritten)
        pending.change(*this);
    replaying = false;
    shown = getAllProperties();
}

void SharedSettingsFile::writeWhenLocked(int waitMs, int newest)
{
    std::unique_ptr<FileLock> writersLock;
    if (waitMs > 0)
    {
        // The caller's setValue holds the object's lock: it is let go while waiting, so that a change from
        // the update job never keeps the message thread's readers waiting. The change is recorded already;
        // whoever writes first writes it.
        const juce::ScopedUnlock objectUnlocked(getLock());
        writersLock = std::make_unique<FileLock>(lockFile(), waitMs);
    }
    else
    {
        writersLock = std::make_unique<FileLock>(lockFile(), 0);
    }

    if (writersLock->isLocked())
    {
        if (!unwritten.empty())
            writeChanges(newest);
        return;
    }
    notLocked(*writersLock, newest);
}

// No lock: while another writer keeps it, this object's thread writes the waiting changes once it is free; a
// lock file that cannot be made or opened is a failed write, and the changes wait for the next one.
DiskWrite SharedSettingsFile::notLocked(const FileLock& writersLock, int newest)
{
    if (writersLock.opening()) // opened: only busy
    {
        leaveToTheLockWaiter(newest);
        return {};
    }
    dropRefusedChange(newest);
    noteWriteFailure(writersLock.opening());
    failureLogged = true;
    retryAfterPassingFailure(writersLock.opening());
    return writersLock.opening();
}

void SharedSettingsFile::leaveToTheLockWaiter(int newest)
{
    dropRefusedChange(newest);
    if (!unwritten.empty() && lockWaiter != nullptr)
        lockWaiter->wake(0);
}

// A change that would make a file the reader refuses is not kept while it waits.
void SharedSettingsFile::dropRefusedChange(int newest)
{
    if (const auto why = settingsFileBytes(getAllProperties()).refusal; why.isNotEmpty())
        refuse(newest, why);
}

// Caller holds the object's lock and the writers' lock. When the write failed the changes wait for the next
// one, and the result says why.
DiskWrite SharedSettingsFile::writeChanges(int newest)
{
    if (keptInMemoryOnly())
        return whyInMemoryOnly;
    const auto onDisk = readSettingsFile(settingsPath);
    if (!onDisk.notRead)
    {
        if (keepsInMemory(onDisk.notRead))
        {
            leaveTheFileAlone(onDisk.notRead);
            return whyInMemoryOnly;
        }
        // What other writers saved is unknown this once: nothing is written over it, and the changes wait as
        // they are, to run again on what the file holds when it can be read.
        lastStamp = {};
        noteWriteFailure(onDisk.notRead);
        failureLogged = true;
        retryAfterPassingFailure(onDisk.notRead);
        return onDisk.notRead;
    }
    readFailureLogged = false;
    const bool readable = onDisk.state != SettingsOnDisk::State::unreadable;
    // A file that cannot be read is no other writer's removal of every key: this object's last view of it
    // stands in, and the write puts the whole file back.
    if (readable)
        confirmed = onDisk.values;
    showUnwrittenChangesOn(confirmed);

    const auto settled = [&]
    {
        unwritten.clear();
        lastStamp = stampOnDisk();
        return DiskWrite();
    };
    if (readable && sameSettings(getAllProperties(), onDisk.values))
        return settled();
    const auto bytes = fileOrRefusal(newest);
    if (unwritten.empty() || (readable && sameSettings(getAllProperties(), onDisk.values)))
        return settled(); // what was refused leaves the file as it was

    const bool keepAside = !readable && onDisk.worthKeeping;
    const bool movedAside =
        !keepAside || moveDamagedSettingsAside(settingsPath, onDisk.refusal, !failureLogged);
    const auto written = movedAside ? replaceSettingsFile(settingsPath, bytes)
                                    : DiskWrite::failure(EIO, settingsPath); // the mover logged why
    if (written)
    {
        confirmed = getAllProperties();
        unwritten.clear();
        failureLogged = false;
        retryDelayMs = retryIntervalMs;
    }
    else
    {
        if (movedAside)
            noteWriteFailure(written);
        failureLogged = true;
        collapseBacklog();
        retryAfterPassingFailure(written);
    }
    lastStamp = stampOnDisk();
    return written;
}

// The file for the values shown. Changes that would make a file the reader refuses are dropped first: the
// newest change when the others make a good file, else every waiting change.
juce::MemoryBlock SharedSettingsFile::fileOrRefusal(int newest)
{
    auto prepared = settingsFileBytes(getAllProperties());
    if (prepared.refusal.isEmpty())
        return prepared.bytes;
    refuse(newest, prepared.refusal);
    if (unwritten.empty())
        return {};
    prepared = settingsFileBytes(getAllProperties());
    if (prepared.refusal.isEmpty())
        return prepared.bytes;
    refuse(0, prepared.refusal);
    return {};
}

void SharedSettingsFile::refuse(int newest, const juce::String& why)
{
    const auto waiting = unwritten.size();
    unwritten.erase(std::remove_if(unwritten.begin(), unwritten.end(),
                                   [newest](const Pending& p) { return p.number == newest; }),
                    unwritten.end());
    if (newest == 0 || unwritten.size() == waiting)
        unwritten.clear();
    showUnwrittenChangesOn(confirmed);
    sendChangeMessage();
    appendLogLine("Settings change not saved: " + why + " (" + settingsPath.getFullPathName() + ")");
}

// From here on the values live in this object only; the changes that waited stay shown.
void SharedSettingsFile::leaveTheFileAlone(const DiskWrite& why)
{
    whyInMemoryOnly = why;
    unwritten.clear();
    appendLogLine("Settings file not read: " + describe(why, "the settings file") +
                  "; it is left as it is, and the settings live in memory only until the host quits");
}

void SharedSettingsFile::noteWriteFailure(const DiskWrite& why)
{
    if (!failureLogged)
        appendLogLine("Settings file not written: " + settingsPath.getFullPathName() + " (" +
                      whyNotSaved(why) + "); changes wait for the next write");
}

// A file that could not be read this once is read again at the next look: its stamp no longer matches.
void SharedSettingsFile::noteReadFailure(const DiskWrite& why)
{
    lastStamp = {};
    if (readFailureLogged)
        return;
    readFailureLogged = true;
    appendLogLine("Settings file not read: " + describe(why, "the settings file") +
                  "; it is read again at the next read or change");
}

// Only a file that the user may not read keeps the settings in memory: any other failure may pass.
bool SharedSettingsFile::keepsInMemory(const DiskWrite& notRead) const
{
    return notRead.error == EACCES || notRead.error == EPERM;
}

// A write that failed for a passing reason (out of descriptors or memory, a read or the disk failed once) is
// tried again by this object's thread after a while that doubles with each further failure; one that the
// folder, the disk or a file in the way refuses waits for the next change.
void SharedSettingsFile::retryAfterPassingFailure(const DiskWrite& why)
{
    const bool passing = (why.problem == DiskWrite::Problem::unreadable && !keepsInMemory(why)) ||
                         (why.problem == DiskWrite::Problem::other &&
                          (why.error == EMFILE || why.error == ENFILE || why.error == ENOMEM ||
                           why.error == EIO || why.error == EINTR || why.error == EAGAIN));
    if (!passing || unwritten.empty() || lockWaiter == nullptr)
        return;
    lockWaiter->wake(retryDelayMs);
    retryDelayMs = std::min(retryDelayMs * 2, longestRetryIntervalMs);
}

// On this object's thread: waits for the writers' lock in short turns, so that the object can go meanwhile,
// without holding the object's lock, then writes what waits.
void SharedSettingsFile::writeOnceTheLockIsFree(const juce::Thread& waiter)
{
    constexpr int turnMs = 100;
    const auto start = juce::Time::getMillisecondCounter();
    bool told = false;
    while (!waiter.threadShouldExit())
    {
        {
            const juce::ScopedLock objectLock(getLock());
            if (unwritten.empty() || keptInMemoryOnly())
                return;
        }
        const FileLock writersLock(lockFile(), turnMs);
        const juce::ScopedLock objectLock(getLock());
        if (writersLock.isLocked())
        {
            if (!unwritten.empty())
                writeChanges(0);
            return;
        }
        if (!writersLock.opening())
        {
            notLocked(writersLock, 0);
            return;
        }
        if (!told && juce::Time::getMillisecondCounter() - start >= (juce::uint32)lockPatienceMs)
        {
            told = true;
            appendLogLine("Settings changes wait: another program keeps " + lockFile().getFullPathName());
            tellUser("The settings are not saved yet: another program keeps \"" +
                     lockFile().getFullPathName() +
                     "\". They are saved once it lets go; if the host quits before, they are lost.");
        }
    }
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
