#pragma once

// A stand-in for the desktop's xdg-open, first on PATH while the object lives: it records the arguments of
// every call (byte for byte, each one whole) and exits with 0, or with 1 when told to fail.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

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
    };

    FakeOpener()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("opener", "")),
          previousPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        folder.createDirectory();
        const auto script = folder.getChildFile("xdg-open");
        script.replaceWithText(
            "#!/bin/sh\n"
            "{ printf '%s\\0' \"$$\" \"$#\"; printf '%s\\0' \"$@\"; printf 'end\\0'; } >> '" +
                log().getFullPathName() +
                "'\n"
                "case \"$1\" in *.pdf) [ -f '" +
                pdfFailFlag().getFullPathName() +
                "' ] && exit 1 ;; esac\n"
                "[ -f '" +
                failFlag().getFullPathName() + "' ] && exit 1\nexit 0\n",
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
            if (i >= fields.size() || fields[i] != "end")
                break;
            ++i;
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
    juce::File log() const { return folder.getChildFile("calls"); }
    juce::File failFlag() const { return folder.getChildFile("fail"); }
    juce::File pdfFailFlag() const { return folder.getChildFile("fail-pdf"); }

    juce::File folder;
    juce::String previousPath;
};
