#pragma once

// FIFOs made where a program opens files by name. Opening a FIFO waits for its other end: for reading until a
// writer comes, for writing until a reader does, so a thread that opens one by name is stuck for good. A
// watchdog thread keeps a test from hanging there: once the bound has passed without the test having called
// settled(), it records that, and from then on opens each FIFO's other end every 100 ms (and drains what a
// writer put into it), so that whatever waits comes back and the test ends with a failure.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoWatchdog
{
  public:
    FifoWatchdog(std::vector<std::filesystem::path> paths, std::chrono::milliseconds bound)
        : fifos(std::move(paths)), readEnds(fifos.size(), -1)
    {
        for (const auto& fifo : fifos)
        {
            std::error_code ignored;
            std::filesystem::create_directories(fifo.parent_path(), ignored);
            std::filesystem::remove(fifo, ignored);
            allMade = ::mkfifo(fifo.c_str(), 0600) == 0 && allMade;
        }
        watchdog = std::thread([this, bound] { watch(bound); });
    }

    ~FifoWatchdog()
    {
        settled();
        watchdog.join();
        for (const int fd : readEnds)
            if (fd >= 0)
                ::close(fd);
        std::error_code ignored;
        for (const auto& fifo : fifos)
            std::filesystem::remove(fifo, ignored);
    }

    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool made() const { return allMade; }

    // What the test waited for has come: nothing is released from now on.
    void settled()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        wake.notify_all();
    }

    // Whether the bound passed before settled(): something waited that long, and was let go.
    bool hadToRelease() const { return released; }

    // Whether a FIFO is still there: nothing replaced or removed it.
    static bool isFifo(const std::filesystem::path& path)
    {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

  private:
    void watch(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, bound, [this] { return done; }))
            return;
        released = true;
        do
            releaseWaiters();
        while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return done; }));
    }

    // A writer waiting in open comes back once a reader holds the FIFO, and its lines go into the pipe; a
    // reader waiting in open comes back once a writer opens it, and reads the end of the file once that
    // writer closes.
    void releaseWaiters()
    {
        char drained[4096];
        for (size_t i = 0; i < fifos.size(); ++i)
        {
            if (readEnds[i] < 0)
                readEnds[i] = ::open(fifos[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            while (readEnds[i] >= 0 && ::read(readEnds[i], drained, sizeof drained) > 0)
            {
            }
            const int writeEnd = ::open(fifos[i].c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writeEnd >= 0)
                ::close(writeEnd);
        }
    }

    std::vector<std::filesystem::path> fifos;
    std::vector<int> readEnds;
    bool allMade = true;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> released{false};
    std::thread watchdog;
};
