#pragma once

// The threads of this process, as the kernel names them (the name a thread gave itself, or its creator's).

#include <filesystem>
#include <fstream>
#include <string>

// How many of this process's threads have that name now.
inline int threadsNamedNow(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        std::getline(comm, threadName);
        count += threadName == name ? 1 : 0;
    }
    return count;
}
