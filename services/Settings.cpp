/*
 * Keeps one shared settings-file object per settings path behind a lock. get hands out the current
 * object and retires any whose path has changed, and update writes through it. A Releaser, made
 * once a message manager exists, frees them all at shutdown. Separately, tellers are held as weak
 * references, and tellUser posts a message to the message thread, where the newest living teller
 * receives it.
 */
#include "services/Settings.h"

#include "services/SettingsFile.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace orbel::settings
{
namespace
{
struct SharedState
{
    juce::CriticalSection lock;
    // The object for the current settings path; it is moved to retired, not deleted, when the path
    // changes.
    std::unique_ptr<SharedSettingsFile> file;
    // Objects for a settings path that is no longer current (the home folder changed, as in tests): kept
    // alive until shutdown because a caller may still be using one.
    std::vector<std::unique_ptr<SharedSettingsFile>> retired;
    // Set once a Releaser exists; its destructor clears it, so a later get can create another.
    bool releaserRegistered = false;
};

SharedState& sharedState()
{
    static SharedState state;
    return state;
}

struct Tellers
{
    std::mutex lock;
    // Weak, so a teller lives only as long as its caller keeps the pointer that
    // tellWhenChangesWait returned.
    std::vector<std::weak_ptr<Teller>> registered;
};

Tellers& tellers()
{
    static Tellers all;
    return all;
}

std::shared_ptr<Teller> newestTeller()
{
    auto& all = tellers();
    const std::lock_guard<std::mutex> guard(all.lock);
    // Searches from the newest registration backwards; the list is emptied only when no teller in
    // it is still alive.
    for (auto i = all.registered.size(); i-- > 0;)
        if (auto teller = all.registered[i].lock())
            return teller;
    all.registered.clear();
    return nullptr;
}
} // namespace

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "settings";
    o.filenameSuffix = ".xml";
    o.folderName = "Orbel DSP/SOLK";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

juce::File settingsFile()
{
    const auto o = options();
#if JUCE_LINUX || JUCE_BSD
    // On Linux and BSD the path is built directly under the user data folder, as folder name then
    // "settings.xml".
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(o.folderName)
        .getChildFile(o.applicationName + o.filenameSuffix);
#else
    return o.getDefaultFile();
#endif
}

juce::File defaultFolder()
{
    return settingsFile().getParentDirectory();
}

juce::PropertiesFile* get()
{
    auto& state = sharedState();
    SharedSettingsFile* file = nullptr;
    {
        const juce::ScopedLock sl(state.lock);
        const auto path = settingsFile();
        if (state.file != nullptr && state.file->path() != path)
            state.retired.push_back(std::move(state.file));
        if (state.file == nullptr)
            state.file = std::make_unique<SharedSettingsFile>(path, options());
        // Without a message manager yet, no Releaser is made, and a later call tries again.
        if (!state.releaserRegistered && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            state.releaserRegistered = true;
            new Releaser(); // owned by the framework from here on
        }
        file = state.file.get();
    }
    // Refreshed outside the shared lock, so a reload does not hold up other callers of get.
    file->refresh();
    return file;
}

DiskWrite update(std::function<void(juce::PropertiesFile&)> change)
{
    // The cast holds because get only returns the SharedSettingsFile owned by the shared state.
    return static_cast<SharedSettingsFile*>(get())->update(std::move(change));
}

juce::String whyNotSaved(const DiskWrite& why)
{
    // The lock file's own faults name it; a folder or a disk that refuses it is the settings folder's.
    const bool atTheLock = juce::File(why.place).getFileName() == SharedSettingsFile::lockFileName;
    const auto lock = "\"" + why.place + "\"";
    if (atTheLock && why.problem == DiskWrite::Problem::notAFile && why.error == S_IFLNK)
        return lock + " is a link, not a file";
    if (atTheLock && why.problem == DiskWrite::Problem::noPermission)
        return lock + " cannot be opened (no permission)";
    return describe(why, "the settings folder");
}

std::shared_ptr<Teller> tellWhenChangesWait(Teller teller)
{
    auto registered = std::make_shared<Teller>(std::move(teller));
    auto& all = tellers();
    const std::lock_guard<std::mutex> guard(all.lock);
    // Expired entries are pruned on every registration, so the list grows only with tellers still
    // held.
    all.registered.erase(std::remove_if(all.registered.begin(), all.registered.end(),
                                        [](const std::weak_ptr<Teller>& t) { return t.expired(); }),
                         all.registered.end());
    all.registered.push_back(registered);
    return registered;
}

void tellUser(const juce::String& message)
{
    // The teller is looked up when the posted call runs on the message thread, so one registered
    // after this call still receives the message.
    juce::MessageManager::callAsync(
        [message]
        {
            if (auto teller = newestTeller(); teller != nullptr && *teller)
                (*teller)(message);
        });
}

Releaser::~Releaser()
{
    auto& state = sharedState();
    const juce::ScopedLock sl(state.lock);
    // Drops the current and retired objects and clears the flag, so a get after this starts
    // afresh.
    state.file.reset();
    state.retired.clear();
    state.releaserRegistered = false;
}

} // namespace orbel::settings
