#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace orbel
{

// "solk.log" is rotated before a line would take it past this size.
constexpr juce::int64 logSizeLimit = 1048576;

// The "logs" folder beside the settings file; it need not exist yet.
juce::File logsFolder();

// logsFolder() / "solk.log".
juce::File logFile();

// The name of an older generation: "solk.1.log" for 1, "solk.2.log" for 2.
juce::String rotatedLogFileName(int generation);

// Appends "YYYY-MM-DD HH:MM:SS " + logText(message) + "\n" to "solk.log", so every call is exactly one
// line, rotating first when the line would take the file past logSizeLimit (solk.log to solk.1.log to
// solk.2.log, the oldest dropped). Safe from any thread and from several modules and processes at once: the
// size check, rotation and write happen under an exclusive lock on a lock file in the logs folder, and each
// line is one write in append mode. The caller waits at most once, for that lock and a bounded time; when
// another holder keeps it, the line is appended without rotating. Failures are silent. A logs folder that
// cannot be named (the home folder's name is not UTF-8) is never made: the lines go to standard error
// instead, after one notice of why. Not for the audio thread.
void appendLogLine(const juce::String& message);

// Serialises this module's appends once each writer has its file lock (or has given up waiting for it);
// never held across that wait.
extern std::mutex logMutex;

} // namespace orbel
