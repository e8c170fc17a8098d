#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace orbel::settings
{

// A settings file that several writers share: the VST3 and the CLAP module, in one host or in two. Every
// write merges this object's own changes into the file's latest content under a lock that all writers
// take, so no writer puts back stale values of keys that another has changed since.
class SharedSettingsFile : public juce::PropertiesFile
{
  public:
    SharedSettingsFile(const juce::File& settingsFile, const Options& fileOptions);

    // Takes in what other writers have saved since this object last read or wrote the file.
    void refresh();

    // Runs change on the file's latest content while holding the writers' lock, then writes the result:
    // the form for read-modify-write changes such as adding an entry to a list.
    void update(const std::function<void(juce::PropertiesFile&)>& change);

    juce::File lockFile() const;

  protected:
    void propertyChanged() override;

  private:
    struct DiskStamp
    {
        juce::int64 identity = 0, modified = 0, size = -1;
        bool operator==(const DiskStamp& other) const
        {
            return identity == other.identity && modified == other.modified && size == other.size;
        }
        bool operator!=(const DiskStamp& other) const { return !(*this == other); }
    };

    DiskStamp stampOnDisk() const;
    // Nothing when the file exists but cannot be read.
    std::optional<juce::StringPairArray> readFromDisk() const;
    juce::StringPairArray mergedWithLocalChanges(const juce::StringPairArray& onDisk);
    void synchronise();

    Options readOnlyOptions;
    juce::StringPairArray lastSynchronised;
    DiskStamp lastStamp;
    bool updating = false;
};

} // namespace orbel::settings
