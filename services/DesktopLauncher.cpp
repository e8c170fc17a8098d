#include "services/DesktopLauncher.h"

#include "services/ChildReaper.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>

#include <string>

extern char** environ;

namespace orbel::desktop
{
namespace
{
const char* const opener = "xdg-open";

bool hasFileType(const juce::File& file, mode_t type)
{
    struct stat info
    {
    };
    const auto path = file.getFullPathName();
    return path.startsWithChar('/') && stat(path.toRawUTF8(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// The child gets default signal handling, no blocked signals, a session of its own (it outlives a host
// stopped from its terminal), no standard input and none of the host's other open files.
pid_t spawnOpener(const std::string& argument)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

    char* argv[] = {const_cast<char*>(opener), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = -1;
    const int error = posix_spawnp(&child, opener, &actions, &attributes, argv, environ);

    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -1;
}

bool launch(bool allowed, const juce::String& target, LaunchDone onDone)
{
    const pid_t child = allowed ? spawnOpener(target.toStdString()) : -1;
    if (child <= 0)
    {
        reportLater(onDone, false);
        return false;
    }
    reapLater(child, std::move(onDone));
    return true;
}
} // namespace

bool isSecureWebAddress(const juce::String& address)
{
    const juce::String scheme = "https://";
    return address.startsWithIgnoreCase(scheme) && address.length() > scheme.length();
}

bool isOpenableFolder(const juce::File& folder)
{
    return hasFileType(folder, S_IFDIR);
}

bool isOpenablePdf(const juce::File& document)
{
    return document.getFileName().endsWithIgnoreCase(".pdf") && hasFileType(document, S_IFREG);
}

bool openWebAddress(const juce::String& address, LaunchDone onDone)
{
    return launch(isSecureWebAddress(address), address, std::move(onDone));
}

bool openFolder(const juce::File& folder, LaunchDone onDone)
{
    return launch(isOpenableFolder(folder), folder.getFullPathName(), std::move(onDone));
}

bool openPdfDocument(const juce::File& document, LaunchDone onDone)
{
    return launch(isOpenablePdf(document), document.getFullPathName(), std::move(onDone));
}
} // namespace orbel::desktop
