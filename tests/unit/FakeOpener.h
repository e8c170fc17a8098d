#pragma once

// A stand-in for the desktop's xdg-open, first on PATH while the object lives: it records the arguments of
// every call (byte for byte, each one whole) and what it was started with (its open descriptors, blocked
// and ignored signals, session), and exits with 0, or with 1 when told to fail.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace juce
{
// Readable failure messages for the recorded argument lists.
inline void PrintTo(const StringArray& strings, std::ostream* out)
{
    *out << "{";
    for (const auto& text : strings)
        *out << " " << text.quoted().toStdString();
    *out << " }";
}
} // namespace juce

class FakeOpener
{
  public:
    struct Call
    {
        int pid = 0;
        juce::StringArray arguments;
        // The opener's open descriptors and what each refers to, as /proc shows them.
        std::map<int, juce::String> descriptors;
        // The masks of /proc/PID/status, in hexadecimal.
        juce::String blockedSignals, ignoredSignals;
        int session = 0;
    };

    FakeOpener()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("opener", "")),
          previousPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        folder.createDirectory();
        const auto script = folder.getChildFile("xdg-open");
        const auto quoted = [](const juce::File& file) { return "'" + file.getFullPathName() + "'"; };
        // Bash keeps the signal mask it was started with (sh clears it); the status is read with builtins
        // and the descriptors are listed before anything else opens one.
        script.replaceWithText(
            R"sh(#!/bin/bash
while read -r key value; do
  case $key in SigBlk:) blocked=$value ;; SigIgn:) ignored=$value ;; esac
done < /proc/$$/status
read -r -a stat < /proc/$$/stat
listing=)sh" + quoted(folder.getChildFile("descriptors")) +
                R"sh(.$$
find /proc/$$/fd -mindepth 1 -maxdepth 1 -printf '%f %l\n' > "$listing"
descriptors=$(< "$listing")
rm -f "$listing"
{ printf '%s\0' "$$" "$#"; printf '%s\0' "$@"
  printf '%s\0' "$descriptors" "$blocked" "$ignored" "${stat[5]}" end; } >> )sh" +
                quoted(log()) + "\ncase \"$1\" in *.pdf) [ -f " + quoted(pdfFailFlag()) +
                " ] && exit 1 ;; esac\n[ -f " + quoted(failFlag()) + " ] && exit 1\nexit 0\n",
            false, false, "\n");
        script.setExecutePermission(true);
        setenv("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // Every later call exits with 1; with onlyForPdf, only those whose first argument ends in ".pdf".
    void failFrom(bool onlyForPdf) { (onlyForPdf ? pdfFailFlag() : failFlag()).create(); }

    std::vector<Call> calls() const
    {
        juce::MemoryBlock bytes;
        log().loadFileAsData(bytes);
        std::vector<juce::String> fields;
        const auto* data = static_cast<const char*>(bytes.getData());
        size_t start = 0;
        for (size_t i = 0; i < bytes.getSize(); ++i)
            if (data[i] == '\0')
            {
                fields.push_back(juce::String::fromUTF8(data + start, static_cast<int>(i - start)));
                start = i + 1;
            }

        std::vector<Call> result;
        for (size_t i = 0; i + 1 < fields.size();)
        {
            Call call;
            call.pid = fields[i].getIntValue();
            const auto count = static_cast<size_t>(fields[i + 1].getIntValue());
            i += 2;
            for (size_t n = 0; n < count && i < fields.size(); ++n)
                call.arguments.add(fields[i++]);
            // A record still being written (no end mark yet) is not a call so far.
            if (i + 4 >= fields.size() || fields[i + 4] != "end")
                break;
            call.descriptors = descriptorsFrom(fields[i]);
            call.blockedSignals = fields[i + 1];
            call.ignoredSignals = fields[i + 2];
            call.session = fields[i + 3].getIntValue();
            i += 5;
            result.push_back(call);
        }
        return result;
    }

    // The arguments of each call, in order.
    std::vector<juce::StringArray> argumentLists() const
    {
        std::vector<juce::StringArray> lists;
        for (const auto& call : calls())
            lists.push_back(call.arguments);
        return lists;
    }

    // Runs the message loop until done() holds or ten seconds have passed.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        for (int slice = 0; slice < 2000 && !done(); ++slice)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return done();
    }

    bool waitForCalls(size_t count) const
    {
        return pumpUntil([&] { return calls().size() >= count; });
    }

    // A scratch folder of the test's own; its path has no spaces, so a shell would run
    // "$(touch${IFS}" + path + ")".
    const juce::File& scratch() const { return folder; }

  private:
    // Lines of "number target", as find prints the links in /proc/PID/fd.
    static std::map<int, juce::String> descriptorsFrom(const juce::String& listing)
    {
        std::map<int, juce::String> descriptors;
        for (const auto& line : juce::StringArray::fromLines(listing))
            if (line.isNotEmpty())
                descriptors[line.upToFirstOccurrenceOf(" ", false, false).getIntValue()] =
                    line.fromFirstOccurrenceOf(" ", false, false);
        return descriptors;
    }

    juce::File log() const { return folder.getChildFile("calls"); }
    juce::File failFlag() const { return folder.getChildFile("fail"); }
    juce::File pdfFailFlag() const { return folder.getChildFile("fail-pdf"); }

    juce::File folder;
    juce::String previousPath;
};

// A host that collects its children's status itself: a SIGCHLD handler that reaps every child.
inline void reapEveryChild(int)
{
    const int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0)
    {
    }
    errno = saved;
}

// SIGCHLD handled as a host may handle it, until the object goes.
class HostChildHandling
{
  public:
    explicit HostChildHandling(void (*handler)(int))
    {
        struct sigaction action
        {
        };
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGCHLD, &action, &previous);
    }
    ~HostChildHandling() { sigaction(SIGCHLD, &previous, nullptr); }

  private:
    struct sigaction previous
    {
    };
};

// The ways a host may take its children's status before the opener's reaper can.
struct HostChildCase
{
    const char* what;
    void (*handler)(int);
};
inline const HostChildCase hostsThatReapTheirChildren[] = {{"SIGCHLD ignored", SIG_IGN},
                                                           {"a handler reaping every child", reapEveryChild}};
