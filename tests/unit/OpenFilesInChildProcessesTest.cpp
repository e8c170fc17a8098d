// A child process started while the program holds a file open (the host starts its own, the program starts
// the desktop's opener) gets none of the program's descriptors: the file stays the program's alone, and the
// child cannot keep a lock or a deleted file alive after the program lets go.
#include "services/LogFileLock.h"
#include "services/SettingsLock.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace
{
// What a child started now has open: "ls" lists its own descriptors, each with the path it is open on.
juce::String descriptorsOfAChild()
{
    juce::ChildProcess child;
    if (!child.start(juce::StringArray{"ls", "-l", "/proc/self/fd/"}, juce::ChildProcess::wantStdOut))
        return "<no child started>";
    const auto listing = child.readAllProcessOutput();
    return child.waitForProcessToFinish(10000) ? listing : "<the child did not end within 10 s>";
}

struct HeldOpen
{
    const char* what;
    std::function<std::shared_ptr<void>(const juce::File&)> open; // holds the file open while it lives
    bool inherited;
};
} // namespace

TEST(OpenFilesInChildProcesses, AChildStartedWhileAFileIsOpenDoesNotInheritIt)
{
    const TemporaryHome home;
    const HeldOpen rows[] = {
        {"a descriptor opened to be inherited (shows that the listing sees one)",
         [](const juce::File& file)
         {
             const int descriptor = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY);
             return std::shared_ptr<void>(nullptr, [descriptor](void*) { ::close(descriptor); });
         },
         true},
        {"the framework's input stream",
         [](const juce::File& file) { return std::make_shared<juce::FileInputStream>(file); }, false},
        {"the settings lock",
         [](const juce::File& file) { return std::make_shared<orbel::settings::FileLock>(file); }, false},
        {"the log lock",
         [](const juce::File& file)
         {
             auto lock = std::make_shared<orbel::LogFileLock>(file);
             lock->lock();
             return lock;
         },
         false},
    };

    int row = 0;
    for (const auto& heldOpen : rows)
    {
        const auto file = home.path().getChildFile("held-open-" + juce::String(++row));
        ASSERT_TRUE(file.replaceWithText("held"));
        const auto holder = heldOpen.open(file);
        const auto listing = descriptorsOfAChild();
        EXPECT_TRUE(listing.contains("/proc/")) << heldOpen.what << ": the child's listing was " << listing;
        EXPECT_EQ(listing.contains(file.getFullPathName()), heldOpen.inherited)
            << heldOpen.what << ": the child's descriptors were\n"
            << listing;
    }
}
