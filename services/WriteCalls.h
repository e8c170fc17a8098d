#pragma once

#include <functional>
#include <sys/types.h>

namespace orbel
{

// The system calls through which a file is replaced: the exclusive create of its temporary file, the syncs
// of that file and of its folder, and the rename over the target. They are the system's own. A test puts
// others in their place to make one step fail as a failing disk, or a crash at that step, would.
struct WriteCalls
{
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<int(int descriptor)> sync;
    std::function<int(const char* from, const char* to)> rename;
};

// The calls every file write goes through.
WriteCalls& writeCalls();

// The system's own calls.
WriteCalls systemWriteCalls();

} // namespace orbel
