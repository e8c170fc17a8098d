/*
 * Binds each member of WriteCalls to the matching POSIX or C library call, and keeps one shared
 * set that every file write reads through; a test changes a call by assigning into writeCalls().
 */
#include "services/WriteCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbel
{
namespace
{
int renameNoReplace(const char* from, const char* to)
{
#if defined(__linux__)
    // With RENAME_NOREPLACE the rename fails with EEXIST when something is already at to, so
    // nothing there is overwritten; AT_FDCWD takes both paths as rename would.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    // Elsewhere every call reports EINVAL, the error given where the file system cannot rename
    // without replacing, so callers handle both cases in one branch.
    errno = EINVAL;
    return -1;
#endif
}
} // namespace

WriteCalls systemWriteCalls()
{
    return {[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
            [](int descriptor, const void* data, size_t size) { return ::write(descriptor, data, size); },
            [](int descriptor, void* data, size_t size) { return ::read(descriptor, data, size); },
            [](int descriptor) { return ::fsync(descriptor); },
            [](int descriptor, mode_t mode) { return ::fchmod(descriptor, mode); },
            [](int descriptor) { return ::close(descriptor); },
            [](const char* from, const char* to) { return std::rename(from, to); },
            renameNoReplace,
            [](const char* path) { return ::unlink(path); },
            [](const char* path, mode_t mode) { return ::mkdir(path, mode); }};
}

WriteCalls& writeCalls()
{
    // Built once, on first use, by a function-local static; a call a test puts in stays until it
    // is replaced again.
    static WriteCalls calls = systemWriteCalls();
    return calls;
}

} // namespace orbel
