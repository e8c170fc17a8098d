// The desktop launcher against a recording xdg-open first on PATH: every path or address arrives as one
// argument, byte for byte, with nothing run by a shell; refused targets start nothing; the opener's exit
// status reaches the caller and the child is reaped.
#include "services/DesktopLauncher.h"

#include "unit/FakeOpener.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace orbel::desktop
{
namespace
{
// The answer a launch reports later on the message thread.
struct Answer
{
    // Stays empty until the launch answers; a second answer fails the test, so each launch must
    // answer exactly once.
    std::optional<bool> opened;

    LaunchDone callback()
    {
        // Captures this, so the Answer has to outlive the launch; each test keeps it on the stack
        // until wait() returns.
        return [this](bool value)
        {
            EXPECT_FALSE(opened.has_value()) << "answered twice";
            opened = value;
        };
    }

    // Tests the EditorLink that ties each editor to an UpdateChecker, against descriptions served
    // by the UpdateServerTest fixture. EditorCalls records the three callbacks a link makes. Each
    // test serves an answer, starts an automatic check with opened() or a manual one with
    // checkNow(), then pumps until a state change arrives and compares the updates and messages
    // each editor saw. Together the cases pin down four rules: a manual check answers only the
    // editor that asked, an automatic check stays silent unless the update is critical, and a
    // critical notice reaches one editor once. The UpdateTexts tests check the text helpers on
    // their own, with no checker.
    bool wait()
    {
        // Pumps the message loop until the answer arrives; a false result means it never came, and
        // the tests stop with ASSERT_TRUE.
        return FakeOpener::pumpUntil([this] { return opened.has_value(); });
    }
};

bool wasReaped(int pid)
{
    // WNOHANG keeps this from blocking. A running child would give 0 and a zombie its pid, so only
    // -1 with ECHILD shows the launcher has already collected the child.
    return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// What a host may have set up when it asks for an opener: a signal blocked on the calling thread, others
// ignored, a descriptor open without close-on-exec, and something else than /dev/null as standard input.
// All of it is put back when the object goes.
class MessyHost
{
  public:
    // savedInput copies the real standard input to 3 or above, with close-on-exec, before fd 0 is
    // replaced. That way the destructor can put it back.
    explicit MessyHost(const juce::File& marker)
        : leaked(::open(marker.getFullPathName().toRawUTF8(), O_RDONLY)),
          savedInput(fcntl(0, F_DUPFD_CLOEXEC, 3))
    {
        // Standard input is now the marker file, and leaked stays open without close-on-exec; a
        // child inherits both unless the launcher changes them.
        dup2(leaked, 0);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        // The mask belongs to this thread only, and a child forked from it starts with the same
        // mask.
        pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
        // Ignored dispositions, unlike installed handlers, survive exec, so the opener would see
        // these two ignored.
        previousUsr2 = signal(SIGUSR2, SIG_IGN);
        previousPipe = signal(SIGPIPE, SIG_IGN);
    }

    ~MessyHost()
    {
        // Restored in reverse order of setup; standard input comes back from the saved copy before
        // either copy is closed.
        signal(SIGPIPE, previousPipe);
        signal(SIGUSR2, previousUsr2);
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        dup2(savedInput, 0);
        ::close(savedInput);
        ::close(leaked);
    }

    // Public so the test can check it is above the standard three.
    const int leaked;

  private:
    const int savedInput;
    sigset_t previousMask{};
    void (*previousUsr2)(int) = SIG_DFL;
    void (*previousPipe)(int) = SIG_DFL;
};

class Launcher : public testing::Test
{
  protected:
    // Text that a shell would act on: each command touches a file of its own.
    juce::String hostileText() const
    {
        // Each of $(), backticks and ; would run touch on its own file if a shell read the text.
        // ${IFS} gives touch its space without a literal one. The spaces, quotes and newline must
        // also survive as they are.
        return " sp ace \"dq\" 'sq' $(touch${IFS}" + touched("dollar").getFullPathName() + ") `touch${IFS}" +
               touched("backtick").getFullPathName() + "` ;touch${IFS}" +
               touched("semicolon").getFullPathName() + "\nnew line";
    }

    juce::File touched(const char* name) const
    {
        return opener.scratch().getChildFile(juce::String("touched-") + name);
    }

    void expectNothingTouched() const
    {
        // touched-run is made only by the script in the executable-document test.
        for (const char* name : {"dollar", "backtick", "semicolon", "run"})
            EXPECT_FALSE(touched(name).exists()) << name;
    }

    FakeOpener opener;
};
} // namespace

TEST_F(Launcher, EachTargetArrivesAsOneArgumentByteForByte)
{
    const auto folder = opener.scratch().getChildFile("folder" + hostileText());
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto document = opener.scratch().getChildFile("manual" + hostileText() + ".pdf");
    // createDirectory on the parent is needed because the full paths inside the hostile text add
    // folder levels.
    ASSERT_TRUE(document.getParentDirectory().createDirectory().wasOk()); // the commands hold slashes
    ASSERT_TRUE(document.replaceWithText("%PDF-1.4\n", false, false, "\n"));

    struct Case
    {
        const char* what;
        juce::String target;
        std::function<bool(LaunchDone)> launch;
    };
    const juce::String address = "https://example.invalid/" + hostileText();
    const Case cases[] = {
        {"address", address, [&](LaunchDone done) { return openWebAddress(address, std::move(done)); }},
        {"folder", folder.getFullPathName(),
         [&](LaunchDone done) { return openFolder(folder, std::move(done)); }},
        {"document", document.getFullPathName(),
         [&](LaunchDone done) { return openPdfDocument(document, std::move(done)); }},
    };

    // The opener keeps its calls across cases, so after case i it must have seen i + 1 calls, the
    // newest being this case's.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        Answer answer;
        EXPECT_TRUE(c.launch(answer.callback()));
        ASSERT_TRUE(answer.wait());
        EXPECT_TRUE(*answer.opened);

        const auto calls = opener.calls();
        ASSERT_EQ(calls.size(), i + 1);
        // One argument equal to the target shows there was no splitting at spaces or the newline
        // and no quoting added.
        EXPECT_EQ(calls.back().arguments, juce::StringArray{c.target});
        EXPECT_TRUE(wasReaped(calls.back().pid)) << "no zombie is left";
    }
    // Checked after all three cases, so a shell run by any of them shows here.
    expectNothingTouched();
}

TEST_F(Launcher, TheOpenerStartsCleanOfTheHostsState)
{
    const auto marker = opener.scratch().getChildFile("host-file");
    ASSERT_TRUE(marker.replaceWithText("host", false, false, "\n"));
    Answer answer;
    {
        // The launch is made while the host's state is in place; it is undone before waiting, so
        // the child must have been set up at launch.
        MessyHost host(marker);
        // At 0, 1 or 2 the leaked descriptor would be a standard one, and the test could not tell
        // it apart.
        ASSERT_GE(host.leaked, 3);
        ASSERT_TRUE(openWebAddress("https://example.invalid/", answer.callback()));
    }
    ASSERT_TRUE(answer.wait());
    EXPECT_TRUE(*answer.opened);
    ASSERT_EQ(opener.calls().size(), 1u);
    const auto call = opener.calls().front();

    ASSERT_EQ(call.descriptors.count(0), 1u);
    EXPECT_EQ(call.descriptors.at(0), "/dev/null") << "no standard input";
    for (const auto& [number, target] : call.descriptors)
    {
        EXPECT_NE(target, marker.getFullPathName()) << "descriptor " << number << " is the host's";
        // Beyond the standard three, only the shell's own, which it keeps at 10 and above.
        EXPECT_TRUE(number <= 2 || number >= 10) << number << " " << target;
    }
    // The child's blocked mask, as hex, must be all zero even though SIGUSR1 was blocked on the
    // launching thread.
    EXPECT_EQ(call.blockedSignals, "0000000000000000") << "no signal blocked";
    // The C library's spawn leaves its own two internal signals (32 and 33) ignored in every child, and
    // bash ignores SIGQUIT in a script itself; the host's SIGUSR2 and SIGPIPE must not be.
    const auto ignored = std::stoull(call.ignoredSignals.toStdString(), nullptr, 16);
    // Bit n - 1 stands for signal n: bits 31 and 32 are signals 32 and 33. On Linux SIGQUIT is 3,
    // so bit 2. The host's SIGUSR2 (bit 11) or SIGPIPE (bit 12) would survive the mask and fail.
    const auto notTheHosts = (1ull << 31) | (1ull << 32) | (1ull << (SIGQUIT - 1));
    EXPECT_EQ(ignored & ~notTheHosts, 0u) << call.ignoredSignals << ": every other signal at its default";
    // Session id equal to the pid: the opener leads a new session.
    EXPECT_EQ(call.session, call.pid) << "a session of its own";
}

TEST_F(Launcher, AHostThatReapsItsChildrenItselfDoesNotTurnAnOpenIntoAFailure)
{
    for (const auto& c : hostsThatReapTheirChildren)
    {
        SCOPED_TRACE(c.what);
        const auto before = opener.calls().size();
        Answer answer;
        {
            // The host's child handling is in place for both the launch and the wait, and removed
            // before the checks.
            HostChildHandling host(c.handler);
            EXPECT_TRUE(openFolder(opener.scratch(), answer.callback()));
            ASSERT_TRUE(answer.wait());
        }
        // The host's handler may take the exit status first; the launcher must still answer true.
        EXPECT_TRUE(*answer.opened) << "its status was taken by the host; the open worked";
        ASSERT_EQ(opener.calls().size(), before + 1);
        EXPECT_TRUE(wasReaped(opener.calls().back().pid));
    }
}

TEST_F(Launcher, AnExecutableDocumentIsOpenedNotRun)
{
    const auto document = opener.scratch().getChildFile("SOLK-User-Manual.pdf");
    // A shell script with a PDF name and the execute bit: opened through the opener, it must not
    // run.
    ASSERT_TRUE(document.replaceWithText("#!/bin/sh\ntouch '" + touched("run").getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE(document.setExecutePermission(true));

    Answer answer;
    EXPECT_TRUE(openPdfDocument(document, answer.callback()));
    ASSERT_TRUE(answer.wait());
    EXPECT_TRUE(*answer.opened);
    EXPECT_EQ(opener.argumentLists(), std::vector<juce::StringArray>{{document.getFullPathName()}});
    expectNothingTouched();

    // Run directly through a shell, the same file does touch its marker. So the earlier check had
    // something to catch.
    EXPECT_EQ(std::system(document.getFullPathName().quoted().toRawUTF8()), 0);
    EXPECT_TRUE(touched("run").exists()) << "run on its own, the document is a working script";
}

TEST_F(Launcher, RefusedTargetsStartNothingAndAnswerFalse)
{
    const auto scratch = opener.scratch();
    const auto plainFile = scratch.getChildFile("notes.txt");
    ASSERT_TRUE(plainFile.replaceWithText("text", false, false, "\n"));
    const auto folderNamedPdf = scratch.getChildFile("folder.pdf");
    ASSERT_TRUE(folderNamedPdf.createDirectory().wasOk());
    const auto pipeNamedPdf = scratch.getChildFile("pipe.pdf");
    // A named pipe with a PDF name, which the document check must refuse like the folder named
    // folder.pdf.
    ASSERT_EQ(mkfifo(pipeNamedPdf.getFullPathName().toRawUTF8(), 0600), 0);
    const auto missing = scratch.getChildFile("missing.pdf");

    struct Case
    {
        juce::String what;
        std::function<bool(LaunchDone)> launch;
    };
    std::vector<Case> cases;
    // Each address is refused for a different reason: plain http, https with nothing after it,
    // empty, a file or javascript scheme, a leading space, or ftp.
    for (const juce::String address :
         {"http://example.invalid/solk.tar.gz", "https://", "", "file:///etc/passwd", "javascript:alert(1)",
          " https://example.invalid/", "ftp://example.invalid/solk"})
        cases.push_back({"address " + address.quoted(),
                         [address](LaunchDone done) { return openWebAddress(address, std::move(done)); }});
    for (const auto& folder : {plainFile, missing, juce::File()})
        cases.push_back({"folder " + folder.getFullPathName().quoted(),
                         [folder](LaunchDone done) { return openFolder(folder, std::move(done)); }});
    for (const auto& document : {plainFile, folderNamedPdf, pipeNamedPdf, missing, juce::File()})
        cases.push_back({"document " + document.getFullPathName().quoted(),
                         [document](LaunchDone done) { return openPdfDocument(document, std::move(done)); }});

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Answer answer;
        // A refusal returns false at once. The answer false still comes later, never inside the
        // call.
        EXPECT_FALSE(c.launch(answer.callback()));
        EXPECT_FALSE(answer.opened.has_value()) << "the answer comes later, on the message thread";
        ASSERT_TRUE(answer.wait());
        EXPECT_FALSE(*answer.opened);
    }
    // No refused case reached the opener.
    EXPECT_TRUE(opener.calls().empty());
}

TEST_F(Launcher, AFailingOpenerReachesTheCaller)
{
    // Sets the fake opener to fail. Starting still succeeds, and only its exit status carries the
    // failure to the caller.
    opener.failFrom(false);
    Answer answer;
    EXPECT_TRUE(openWebAddress("https://example.invalid/manual", answer.callback())) << "it was started";
    ASSERT_TRUE(answer.wait());
    EXPECT_FALSE(*answer.opened);
    ASSERT_EQ(opener.calls().size(), 1u);
    EXPECT_TRUE(wasReaped(opener.calls().front().pid));
}

TEST_F(Launcher, WithoutAnOpenerTheLaunchFails)
{
    const juce::String previous = std::getenv("PATH");
    // PATH names a folder holding no opener; the old value is put back before any assertion can
    // end the test early.
    setenv("PATH", opener.scratch().getChildFile("empty").getFullPathName().toRawUTF8(), 1);
    Answer answer;
    const bool started = openWebAddress("https://example.invalid/", answer.callback());
    setenv("PATH", previous.toRawUTF8(), 1);

    // Nothing was started, yet the callback still answers false through the message thread.
    EXPECT_FALSE(started);
    ASSERT_TRUE(answer.wait());
    EXPECT_FALSE(*answer.opened);
}
} // namespace orbel::desktop
