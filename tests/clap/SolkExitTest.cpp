// A host that ends its process while instances of the module are alive (an error path, a crash handler that
// calls exit) ends it with its own status: the module's teardown at exit neither crashes nor hangs, whatever
// is alive then. Each case runs in a host process of its own (ExitingHost.cpp), on the test's display.
#include "tests/support/QuietEditorSettings.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::string howItEnded(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")";
    return "ended with wait status " + std::to_string(status);
}

// Runs the exiting host for one case and says how it ended; a host that has not ended within the bound is
// killed, and the answer says what was waited for.
std::string endOfAHostExitingWith(const std::string& what)
{
    std::string program = SOLK_EXITING_HOST_PATH, module = SOLK_CLAP_PATH, name = what;
    char* argv[] = {program.data(), module.data(), name.data(), nullptr};
    pid_t host = 0;
    if (const int error = posix_spawn(&host, program.c_str(), nullptr, nullptr, argv, environ); error != 0)
        return "not started: " + std::string(std::strerror(error));

    int status = 0;
    const auto ended = waiting::waitFor(
        "the host that exits with a live instance (" + what + ") to end",
        [&] { return ::waitpid(host, &status, WNOHANG) == host; }, waiting::sleepFor,
        std::chrono::seconds(30));
    if (ended)
        return howItEnded(status);
    ::kill(host, SIGKILL);
    ::waitpid(host, &status, 0);
    return ended.message();
}
} // namespace

TEST(SolkClapExit, AHostThatExitsWithLiveInstancesEndsWithItsOwnStatus)
{
    const FirstStartHome home; // the editor opens with the quick start, the update check off
    ASSERT_TRUE(home.ok());
    for (const char* what : {"created", "initialised", "processing", "editor", "own-loop", "two"})
        EXPECT_EQ(endOfAHostExitingWith(what), "exited with status 0") << "alive at the exit: " << what;
}
