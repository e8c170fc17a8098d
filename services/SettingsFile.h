#pragma once

#include "services/DiskWrite.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace orbel::settings
{
class FileLock;

// A settings file that several writers share: the VST3 and the CLAP module, in one host or in two. Every
// change is replayed on the file's latest content under a lock that all writers take, so no writer puts back
// stale values of keys that another has changed since, and nothing is written without that lock. A change
// made while another writer keeps the lock is kept in order and written by a thread of this object's that
// waits for the lock, however long another process keeps it; until then this object shows it. The message
// thread never waits for that lock (other threads wait a moment before they leave their change to that
// thread), and no thread waits for it while it holds the object's own lock, so readers on the message thread
// never wait behind a writer on another thread.
//
// What it writes reads back to the same values: a change that would make a file the reader refuses (more
// values or bytes than it takes) is not kept, and the log says why. Changes that cannot be written (the
// folder or the disk refuses) wait as one change per key, and the first such failure is logged with its
// cause. A file whose folder cannot be named (UnnamedFolders.h) is neither read nor written: its values live
// in this object only. So do they once the file is found that the user may not read (no permission, another
// owner's file): it is left where it is, and nothing is written over it for the rest of this object's life,
// since its bytes, and with them what the user set, are unknown. The log says why once, and every change
// that cannot be written says why to its caller. A read that fails for a passing reason (too many open files,
// an interrupted or failed read) writes nothing either, but only that once: the changes wait, the next read
// or change tries the file again, and so does this object's thread a moment later.
//
// The file is read and written by this class alone (the framework's own reading of a properties file
// recurses once per nested element): getFile() of the framework's base class is empty, path() is the file.
class SharedSettingsFile : public juce::PropertiesFile
{
  public:
    // A change of the values, such as adding an entry to a list. It may run again later, on the message
    // thread, on the file's content of then: it must own everything it uses.
    using Change = std::function<void(juce::PropertiesFile&)>;

    SharedSettingsFile(const juce::File& settingsFile, const Options& fileOptions);
    ~SharedSettingsFile() override;

    const juce::File& path() const noexcept { return settingsPath; }
    juce::File lockFile() const;

    // Takes in what other writers have saved since this object last read or wrote the file.
    void refresh();

    // Runs change on the file's latest content while holding the writers' lock, then writes the result. Says
    // why when the change could not be written (it is shown and waits for the next write); a change left to
    // this object's thread while another writer keeps the lock is no failure.
    DiskWrite update(Change change);

    // How long a change on a thread other than the message thread waits for the writers' lock before it is
    // left to this object's thread, and how long the last changes wait for it when the object goes.
    static constexpr int lockWaitMs = 2000;
    // How long changes wait for another writer's lock before the user is told (Settings.h, tellUser).
    static constexpr int lockPatienceMs = 4000;
    // When a passing failure is tried again first; each further failure doubles it, up to the longest.
    static constexpr int retryIntervalMs = 250;
    static constexpr int longestRetryIntervalMs = 16000;
    static constexpr const char* lockFileName = "settings.lock";

  protected:
    void propertyChanged() override;

  private:
    class LockWaiter;
    struct DiskStamp
    {
        juce::int64 identity = 0, modified = 0, size = -1;
        bool operator==(const DiskStamp& other) const
        {
            return identity == other.identity && modified == other.modified && size == other.size;
        }
        bool operator!=(const DiskStamp& other) const { return !(*this == other); }
    };

    // A change not yet on disk: a key's new value or its removal (key set), or a read-modify-write change
    // that runs again on the file's content (key empty). number tells the changes of one call apart.
    struct Pending
    {
        Change change;
        juce::String key;
        int number = 0;
    };

    DiskStamp stampOnDisk() const;
    int recordLocalChange();
    void addPending(Pending pending);
    void keepBacklogBounded();
    void collapseBacklog();
    void showUnwrittenChangesOn(const juce::StringPairArray& base);
    int lockWaitHere() const;
    void writeWhenLocked(int waitMs, int newest);
    void leaveToTheLockWaiter(int newest);
    void dropRefusedChange(int newest);
    DiskWrite notLocked(const FileLock& writersLock, int newest);
    DiskWrite writeChanges(int newest);
    juce::MemoryBlock fileOrRefusal(int newest);
    void refuse(int newest, const juce::String& why);
    void noteWriteFailure(const DiskWrite& why);
    void noteReadFailure(const DiskWrite& why);
    void writeOnceTheLockIsFree(const juce::Thread& waiter);
    void retryAfterPassingFailure(const DiskWrite& why);
    bool keepsInMemory(const DiskWrite& notRead) const;

    void leaveTheFileAlone(const DiskWrite& why);
    bool keptInMemoryOnly() const noexcept { return !whyInMemoryOnly.done(); }

    juce::File settingsPath;
    // Why nothing is read or written, if so: the folder cannot be named, or the file cannot be read.
    DiskWrite whyInMemoryOnly;
    // The file's content as this object last read or wrote it.
    juce::StringPairArray confirmed{false};
    // What this object showed after its last change: a new change is told apart from it.
    juce::StringPairArray shown{false};
    std::vector<Pending> unwritten;
    int changesMade = 0;
    DiskStamp lastStamp;
    bool replaying = false;
    bool failureLogged = false;
    bool readFailureLogged = false;
    int retryDelayMs = retryIntervalMs;
    std::unique_ptr<LockWaiter> lockWaiter;
};

} // namespace orbel::settings
