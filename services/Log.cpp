#include "services/Log.h"

#include "services/FileWrites.h"
#include "services/LogFileLock.h"
#include "services/LogText.h"
#include "services/RegularFile.h"
#include "services/Settings.h"
#include "services/UnnamedFolders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orbel
{

std::mutex logMutex;

namespace
{
constexpr int oldestGeneration = 2;

juce::String logLine(const juce::String& message)
{
    return juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M:%S ") + logText(message) + "\n";
}

void rotate(const juce::File& folder)
{
    folder.getChildFile(rotatedLogFileName(oldestGeneration)).deleteFile();

    for (int generation = oldestGeneration - 1; generation >= 1; --generation)
        folder.getChildFile(rotatedLogFileName(generation))
            .moveFileTo(folder.getChildFile(rotatedLogFileName(generation + 1)));

    logFile().moveFileTo(folder.getChildFile(rotatedLogFileName(1)));
}

// One write call in append mode, so that a line from another writer can never land inside this one.
void appendBytes(const juce::File& file, const char* bytes, size_t size)
{
    const int fd = openRegularFile(file, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;

    while (size > 0)
    {
        const auto written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        bytes += written;
        size -= (size_t)written;
    }

    ::close(fd);
}

// Without a log folder the lines go to the host's standard error, after one notice of why: one for each
// folder that cannot be named, so a home that changes (a later one in the same process) is told of too.
void writeToStandardError(const juce::String& line, const DiskWrite& unnamed)
{
    static std::mutex noticeMutex;
    static juce::String noticeGiven;
    const auto notice =
        "SOLK: " + describe(unnamed, "the folder of settings, presets and log") +
        ": settings are kept in memory and nothing is written to disk; log lines follow here\n";
    {
        const std::lock_guard<std::mutex> lock(noticeMutex);
        if (notice != noticeGiven)
        {
            std::fputs(notice.toRawUTF8(), stderr);
            noticeGiven = notice;
        }
    }
    std::fputs(("SOLK: " + line).toRawUTF8(), stderr);
    std::fflush(stderr);
}
} // namespace

juce::File logsFolder()
{
    return settings::defaultFolder().getChildFile("logs");
}

juce::File logFile()
{
    return logsFolder().getChildFile("solk.log");
}

juce::String rotatedLogFileName(int generation)
{
    const juce::String name = "solk.log";
    const auto lastDot = name.lastIndexOfChar('.');
    return name.substring(0, lastDot) + "." + juce::String(generation) + name.substring(lastDot);
}

void appendLogLine(const juce::String& message)
{
    const auto line = logLine(message);
    const auto bytes = line.toRawUTF8();
    const auto size = line.getNumBytesAsUTF8();

    const auto folder = logsFolder();
    if (!canBeNamed(folder))
        return writeToStandardError(line, whyUnnamed(folder));
    if (!makeFolder(folder))
        return;

    // The file lock's bounded wait is the only one: it also orders this module's own threads, since each
    // writer opens the lock file itself. Without the lock the line is still appended (one write in append
    // mode), only the rotation waits.
    LogFileLock fileLock(folder.getChildFile(".solk.log.lock"));
    const bool mayRotate = fileLock.lock();

    const std::lock_guard<std::mutex> lock(logMutex);
    const auto file = logFile();
    if (mayRotate && file.getSize() + (juce::int64)size > logSizeLimit)
        rotate(folder);

    appendBytes(file, bytes, size);
}

} // namespace orbel
