#include "services/WriteCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orbel
{

WriteCalls systemWriteCalls()
{
    return {[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
            [](int descriptor) { return ::fsync(descriptor); },
            [](const char* from, const char* to) { return std::rename(from, to); }};
}

WriteCalls& writeCalls()
{
    static WriteCalls calls = systemWriteCalls();
    return calls;
}

} // namespace orbel
