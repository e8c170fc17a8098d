#include "services/Settings.h"

#include "services/SettingsFile.h"

#include <memory>
#include <vector>

namespace orbel::settings
{
namespace
{
struct SharedState
{
    juce::CriticalSection lock;
    std::unique_ptr<SharedSettingsFile> file;
    // Objects for a settings path that is no longer current (the home folder changed, as in tests): kept
    // alive until shutdown because a caller may still be using one.
    std::vector<std::unique_ptr<SharedSettingsFile>> retired;
    bool releaserRegistered = false;
};

SharedState& sharedState()
{
    static SharedState state;
    return state;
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
        if (!state.releaserRegistered && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            state.releaserRegistered = true;
            new Releaser(); // owned by the framework from here on
        }
        file = state.file.get();
    }
    file->refresh();
    return file;
}

DiskWrite update(std::function<void(juce::PropertiesFile&)> change)
{
    return static_cast<SharedSettingsFile*>(get())->update(std::move(change));
}

Releaser::~Releaser()
{
    auto& state = sharedState();
    const juce::ScopedLock sl(state.lock);
    state.file.reset();
    state.retired.clear();
    state.releaserRegistered = false;
}

} // namespace orbel::settings
