/*
 * Tests the log writer: appendLogLine writes each event as one line behind a 20-byte time stamp
 * into logFile() in logsFolder(), escapes characters that could break or forge a line, and rotates
 * to numbered generations when a line would pass logSizeLimit. Writers in one process or in
 * several share LogFileLock, whose wait is bounded, so a held lock never stops a line from being
 * written. The LogFiles fixture gives each test a fresh TemporaryHome and helpers to fill a
 * generation to an exact size and read back its lines. Some tests use fork and /proc/self/fd, so
 * they need a POSIX system with /proc.
 */
#include "services/Log.h"
#include "services/LogFileLock.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace orbel
{

namespace
{
// "YYYY-MM-DD HH:MM:SS " is 10 + 1 + 8 + 1 = 20 bytes.
constexpr int timePrefixBytes = 20;

class LogFiles : public testing::Test
{
  protected:
    juce::File generation(int n) const
    {
        // Generation 0 is the current file; from 1 on come the rotated names such as solk.1.log.
        return n == 0 ? logFile() : logsFolder().getChildFile(rotatedLogFileName(n));
    }

    void fill(int n, juce::int64 bytes, char c) const
    {
        logsFolder().createDirectory();
        // bytes - 1 copies of c and a line feed, written without byte order mark and with "\n"
        // endings, so the file is exactly bytes long: fill(1, 10, '1') gives "111111111\n".
        const auto filler =
            juce::String::repeatedString(juce::String::charToString(c), (int)bytes - 1) + "\n";
        generation(n).replaceWithText(filler, false, false, "\n");
    }

    std::vector<std::string> linesOf(int n) const
    {
        juce::StringArray lines;
        lines.addLines(generation(n).loadFileAsString());
        // Drops the empty entry that the final line feed leaves.
        lines.removeEmptyStrings(false);
        std::vector<std::string> result;
        for (const auto& line : lines)
            result.push_back(line.toStdString());
        return result;
    }

    TemporaryHome home;
};

bool isLogLine(const std::string& line, const std::string& text)
{
    static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    // The size is checked first, so a line shorter than the stamp never reaches substr, which
    // would throw.
    return line.size() == timePrefixBytes + text.size() &&
           std::regex_match(line.substr(0, timePrefixBytes), stamp) && line.substr(timePrefixBytes) == text;
}

// The log file's bytes as they are on disk.
std::string logBytes()
{
    // Binary mode, so the bytes are read with no line-ending translation.
    std::ifstream in(logFile().getFullPathName().toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a text that ends with a line feed, without their line feeds.
std::vector<std::string> linesIn(const std::string& bytes)
{
    std::vector<std::string> lines;
    // The text must end with a line feed, which the caller asserts first: "a\nbc\n" gives "a" and
    // "bc".
    for (size_t start = 0, end; start < bytes.size(); start = end + 1)
        lines.push_back(bytes.substr(start, (end = bytes.find('\n', start)) - start));
    return lines;
}

} // namespace

TEST_F(LogFiles, FirstLineCreatesTheFolderAndTheFile)
{
    ASSERT_FALSE(logsFolder().exists());

    appendLogLine("Editor opened");

    ASSERT_TRUE(logFile().existsAsFile());
    EXPECT_EQ(logFile().getFileName(), "solk.log");
    EXPECT_EQ(logsFolder().getFileName(), "logs");
    const auto lines = linesOf(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isLogLine(lines[0], "Editor opened")) << lines[0];
    // 20 bytes of stamp, 13 of text and the line feed make 34.
    EXPECT_EQ(logFile().getSize(), timePrefixBytes + 13 + 1);
}

TEST_F(LogFiles, LineBreaksAreEscapedAndNoCarriageReturnIsWritten)
{
    appendLogLine("a\r\nb\nc\rd");
    appendLogLine(juce::String::fromUTF8("caf\xc3\xa9"));

    const auto bytes = logFile().loadFileAsString().toStdString();
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    const auto lines = linesOf(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(isLogLine(lines[0], R"(a\r\nb\nc\rd)")) << lines[0];
    EXPECT_TRUE(isLogLine(lines[1], "caf\xc3\xa9")) << lines[1];
}

// Preset names, paths and host names reach the log as they come: none may end its line or forge another.
TEST_F(LogFiles, EveryEventIsOneLineWhateverItsText)
{
    struct Case
    {
        const char* utf8;
        const char* written;
    };
    const Case cases[] = {
        {"name\n2026-12-14 03:00:00 SOLK 1.0.1 started", R"(name\n2026-12-14 03:00:00 SOLK 1.0.1 started)"},
        {"cr\rlf\ncrlf\r\n", R"(cr\rlf\ncrlf\r\n)"},
        {"tab\tbell\a esc\x1b[2J del\x7f", R"(tab\tbell\x07 esc\x1b[2J del\x7f)"},
        {"\x01\x08\x0b\x0c\x1f", R"(\x01\x08\x0b\x0c\x1f)"},
        {"next line\xc2\x85"
         "forged",
         R"(next line\u0085forged)"},
        {"\xc2\x80 \xc2\x9b"
         "31m \xc2\x9f",
         R"(\u0080 \u009b31m \u009f)"},
        {"line\xe2\x80\xa8separator\xe2\x80\xa9paragraph", R"(line\u2028separator\u2029paragraph)"},
        {R"(C:\Users\me\Presets\new.solk)", R"(C:\\Users\\me\\Presets\\new.solk)"},
        {R"(looks escaped: \n \x41 \u2028)", R"(looks escaped: \\n \\x41 \\u2028)"},
        {"kept: caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa6 \xe2\x80\xaf \xf0\x9f\x8e\x9b", // no control among them
         "kept: caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa6 \xe2\x80\xaf \xf0\x9f\x8e\x9b"},
    };

    for (const auto& c : cases)
        appendLogLine(juce::String::fromUTF8(c.utf8));

    const auto bytes = logBytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\n');
    const auto lines = linesIn(bytes);

    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_TRUE(isLogLine(lines[i], cases[i].written)) << lines[i];
        for (const char c : lines[i])
            EXPECT_TRUE((unsigned char)c >= 0x20 && c != 0x7f)
                << "control byte " << (int)(unsigned char)c << " in " << lines[i];
        // The UTF-8 forms of C1 controls and of the line and paragraph separators, none of which
        // may be left in a line.
        for (const char* separator : {"\xc2\x80", "\xc2\x85", "\xc2\x9f", "\xe2\x80\xa8", "\xe2\x80\xa9"})
            EXPECT_EQ(lines[i].find(separator), std::string::npos) << lines[i];
    }
}

TEST_F(LogFiles, RotatesOnlyWhenTheLineWouldPassOneMebibyte)
{
    struct Case
    {
        juce::int64 existing;
        const char* message;
        bool rotates;
    };
    // With an empty message the line is 20 + 0 + 1 = 21 bytes, so a file of limit - 21 ends
    // exactly at the limit and one byte larger passes it; with "abcd" the line is 25 bytes.
    const Case cases[] = {
        {logSizeLimit - timePrefixBytes - 1, "", false},     // exactly 1 048 576 after the line
        {logSizeLimit - timePrefixBytes, "", true},          // 1 048 556: one byte over
        {logSizeLimit - timePrefixBytes - 5, "abcd", false}, // exactly at the limit
        {logSizeLimit - timePrefixBytes - 5, "abcde", true}, // one byte more
        {logSizeLimit + 10, "", true},                       // already over
    };

    for (const auto& c : cases)
    {
        logsFolder().deleteRecursively();
        fill(0, c.existing, 'x');
        // When the log rotates, the current file becomes generation 1 and the old generation 1
        // becomes 2, so generation 2 then holds "111111111\n".
        fill(1, 10, '1');
        fill(2, 10, '2');

        appendLogLine(c.message);

        const auto lineBytes = timePrefixBytes + (juce::int64)strlen(c.message) + 1;
        if (c.rotates)
        {
            EXPECT_EQ(logFile().getSize(), lineBytes) << c.existing << " " << c.message;
            EXPECT_EQ(generation(1).getSize(), c.existing);
            EXPECT_EQ(generation(2).loadFileAsString(), juce::String::repeatedString("1", 9) + "\n");
        }
        else
        {
            EXPECT_EQ(logFile().getSize(), c.existing + lineBytes) << c.existing << " " << c.message;
            EXPECT_EQ(generation(1).loadFileAsString(), juce::String::repeatedString("1", 9) + "\n");
        }
    }
}

TEST_F(LogFiles, RotationWithoutOlderGenerations)
{
    // With no older generations, rotation only moves the current file to generation 1 and creates
    // no generation 2.
    fill(0, logSizeLimit, 'x');

    appendLogLine("first of the new file");

    EXPECT_EQ(generation(1).getSize(), logSizeLimit);
    EXPECT_FALSE(generation(2).exists());
    ASSERT_EQ(linesOf(0).size(), 1u);
}

TEST(LogFileNames, RotatedGenerationsInsertTheirNumber)
{
    EXPECT_EQ(rotatedLogFileName(1), "solk.1.log");
    EXPECT_EQ(rotatedLogFileName(2), "solk.2.log");
}

TEST_F(LogFiles, LockExcludesASecondHolderInTheSameProcess)
{
    // Two modules loaded in one host each open the lock file themselves.
    logsFolder().createDirectory();
    const auto lockFile = logsFolder().getChildFile(".solk.log.lock");
    // Two separate lock objects on one file, as two modules in one host would hold; the second is
    // refused while the first holds it and succeeds after unlock.
    LogFileLock first(lockFile), second(lockFile);

    ASSERT_TRUE(first.lock());
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

TEST_F(LogFiles, AHeldLockDoesNotHangTheWriter)
{
    // As when another process holding the lock is stopped in a debugger or hangs.
    logsFolder().createDirectory();
    LogFileLock holder(logsFolder().getChildFile(".solk.log.lock"));
    ASSERT_TRUE(holder.lock());
    // The file is full, so the line would need a rotation, which the writer does only under the
    // lock.
    fill(0, logSizeLimit, 'x');

    juce::WaitableEvent written;
    std::thread writer(
        [&]
        {
            appendLogLine("written while the lock is held");
            written.signal();
        });
    // Far beyond the bounded wait: only a writer that waits for the holder misses it.
    const bool returned = written.wait(30000);
    holder.unlock();
    writer.join();

    EXPECT_TRUE(returned);
    // The writer gave up the lock after its bounded wait and appended to the full file without
    // rotating.
    EXPECT_FALSE(generation(1).exists()) << "no rotation without the lock";
    const auto lines = linesOf(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(isLogLine(lines.back(), "written while the lock is held")) << lines.back();
}

namespace
{
// How many descriptors of this process are open on the file.
int openDescriptorsOn(const juce::File& file)
{
    int count = 0;
    std::error_code error;
    // Each entry in /proc/self/fd links to the file it has open; when the folder cannot be read
    // the loop sees no entry, and an unreadable link gives an empty path that matches nothing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
    {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == file.getFullPathName().toStdString())
            ++count;
    }
    return count;
}
} // namespace

// While another holder keeps the file lock, a writer waits for it once. Every writer that waits has the lock
// file open, so two of them open at once show that the second waits beside the first and not behind it.
TEST_F(LogFiles, TwoWritersWaitForAHeldLockSideBySide)
{
    logsFolder().createDirectory();
    const auto lockFile = logsFolder().getChildFile(".solk.log.lock");
    LogFileLock holder(lockFile);
    ASSERT_TRUE(holder.lock());
    // Only the holder's descriptor is open at this point.
    ASSERT_EQ(openDescriptorsOn(lockFile), 1);

    constexpr int attempts = 3; // one is enough unless the machine stalls this thread for a whole wait
    bool waitedSideBySide = false;
    int rounds = 0;
    while (rounds < attempts && !waitedSideBySide)
    {
        ++rounds;
        std::atomic<int> finished{0};
        const auto writer = [&](const char* name)
        {
            appendLogLine(name + juce::String(rounds));
            ++finished;
        };
        std::thread first(writer, "first ");
        // Starts the second writer once the first has opened the lock file (2 descriptors) or has
        // already finished.
        while (openDescriptorsOn(lockFile) < 2 && finished == 0)
            std::this_thread::yield();
        std::thread second(writer, "second ");
        while (finished < 2)
        {
            // Three descriptors open at once mean the holder and both writers, so both were
            // waiting together.
            if (openDescriptorsOn(lockFile) >= 3)
                waitedSideBySide = true;
            std::this_thread::yield();
        }
        first.join();
        second.join();
    }
    holder.unlock();

    EXPECT_TRUE(waitedSideBySide) << "the second writer waited behind the first";
    const auto lines = linesOf(0);
    // Every round writes two lines, and each must appear exactly once.
    ASSERT_EQ(lines.size(), 2u * (size_t)rounds);
    std::set<std::string> texts;
    for (const auto& line : lines)
        texts.insert(line.substr(timePrefixBytes));
    for (int round = 1; round <= rounds; ++round)
        for (const std::string name : {"first ", "second "})
            EXPECT_EQ(texts.count(name + std::to_string(round)), 1u) << name << round;
}

TEST_F(LogFiles, TwoProcessesAppendingAcrossARotationLoseAndTearNoLine)
{
    constexpr int linesEach = 300;
    const std::string padding(40, '.');
    // Lines of 63 to 65 bytes, 600 in all, need far more than the 4000 bytes left, so the run is
    // sure to cross a rotation.
    fill(0, logSizeLimit - 4000, 'x');

    const auto writeLines = [&](char writer)
    {
        for (int i = 0; i < linesEach; ++i)
            appendLogLine(juce::String::charToString(writer) + juce::String(i) + padding);
    };

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        writeLines('B');
        // _exit ends the child without running its copy of the fixture's destructors or the test
        // framework's exit handling.
        _exit(0);
    }
    writeLines('A');
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    std::set<std::string> seen;
    for (const int n : {0, 1})
        for (const auto& line : linesOf(n))
        {
            // Lines of x are the fill, moved into generation 1 by the rotation.
            if (line[0] == 'x')
                continue;
            const auto text = line.substr(timePrefixBytes);
            // A whole line has a valid stamp and ends in all 40 dots; a torn or mixed line fails
            // here.
            EXPECT_TRUE(isLogLine(line, text) && text.size() > padding.size() &&
                        text.compare(text.size() - padding.size(), padding.size(), padding) == 0)
                << line;
            seen.insert(text.substr(0, text.size() - padding.size()));
        }

    // 300 distinct keys such as "A17" from each process mean no line was lost.
    EXPECT_EQ(seen.size(), 2u * linesEach);
    EXPECT_GT(generation(1).getSize(), 0) << "the run crossed a rotation";
    EXPECT_LE(logFile().getSize(), logSizeLimit);
}

} // namespace orbel
