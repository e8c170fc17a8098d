#include "services/SharedWorkers.h"

namespace orbel::online
{

std::atomic<int> instanceCount{0};

void releaseSharedWorkers()
{
    if (instanceCount.fetch_sub(1) == 1)
    {
        // Last processor gone: the job threads stop here once they exist.
    }
}

} // namespace orbel::online
