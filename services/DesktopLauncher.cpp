#include "services/DesktopLauncher.h"

#include "services/ChildReaper.h"
#include "services/Log.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>

#include <cstring>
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
// stopped from its terminal), no standard input and none of the host's other open files. -1 with error set
// when it could not be started.
pid_t spawnOpener(const std::string& argument, int& error)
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
    error = posix_spawnp(&child, opener, &actions, &attributes, argv, environ);

    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -1;
}

// A target that was refused starts nothing and is not logged: its caller knows why. An opener that could
// not be started or that reported a failure is logged, as the user then has to open the target by hand.
bool launch(bool allowed, const juce::String& target, LaunchDone onDone)
{
    int error = 0;
    const pid_t child = allowed ? spawnOpener(target.toStdString(), error) : -1;
    if (child <= 0)
    {
        if (allowed)
            appendLogLine(juce::String(opener) + " could not be started for " + target + " (" +
                          juce::String(std::strerror(error)) + ")");
        reportLater(onDone, false);
        return false;
    }
    reapLater(child,
              [target, onDone = std::move(onDone)](bool opened)
              {
                  if (!opened)
                      appendLogLine(juce::String(opener) + " reported a failure for " + target);
                  if (onDone)
                      onDone(opened);
              });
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
