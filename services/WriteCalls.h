#pragma once

#include <cerrno>
#include <functional>
#include <sys/types.h>

namespace orbel
{

// The system calls through which files are written, replaced, renamed, moved to the trash and removed: each
// is the system's own. A test puts others in their place to make one call fail as a failing disk, a full
// quota or a signal would, or to stop at that call as a crash would.
struct WriteCalls
{
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int descriptor, const void* data, size_t size)> write;
    std::function<ssize_t(int descriptor, void* data, size_t size)> read;
    std::function<int(int descriptor)> sync;
    std::function<int(int descriptor, mode_t mode)> changeMode;
    std::function<int(int descriptor)> close;
    std::function<int(const char* from, const char* to)> rename;
    // Renames only when nothing is at to (EEXIST otherwise); EINVAL where the file system cannot.
    std::function<int(const char* from, const char* to)> renameWithoutReplacing;
    std::function<int(const char* path)> unlink;
    std::function<int(const char* path, mode_t mode)> makeFolder;
};

// The calls every file write goes through.
WriteCalls& writeCalls();

// The system's own calls.
WriteCalls systemWriteCalls();

// The call's result, made again for as long as a signal interrupted it. Never for close: on Linux the
// descriptor is gone even when close says EINTR, and a second close could close another thread's file.
template <typename Call> auto retriedWhenInterrupted(const Call& call) -> decltype(call())
{
    for (;;)
    {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

} // namespace orbel
