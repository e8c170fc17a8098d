#pragma once

// A busy machine beside a test: one process per core that only spins, as a build or a host loading a session
// beside the test keeps every core busy. Each loop is a process in a session of its own, as a program started
// from another terminal is: the scheduler then shares the processor between it and the test's whole session
// (the X server and the window manager included), not only the test's own threads. The loops end when this
// goes, with the test's process if it dies, and by themselves after a bound, so nothing is left spinning.
// Plain POSIX: the CLAP and VST3 tests have no framework in common.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class BusyCores
{
  public:
    explicit BusyCores(std::chrono::seconds bound = std::chrono::seconds(600))
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const pid_t parent = getpid();
        for (unsigned core = 0; core < cores; ++core)
        {
            const pid_t loop = fork();
            if (loop == 0)
                spinUntilStopped(parent, (unsigned)bound.count());
            if (loop > 0)
                loops.push_back(loop);
        }
    }

    ~BusyCores()
    {
        for (const pid_t loop : loops)
            kill(loop, SIGKILL);
        for (const pid_t loop : loops)
            waitpid(loop, nullptr, 0);
    }

    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    std::size_t count() const { return loops.size(); }

  private:
    // In the child: only calls that are safe after a fork in a process with threads.
    [[noreturn]] static void spinUntilStopped(pid_t parent, unsigned boundSeconds)
    {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        struct sigaction endsTheLoop = {};
        endsTheLoop.sa_handler = SIG_DFL;
        sigaction(SIGALRM, &endsTheLoop, nullptr);
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
        alarm(boundSeconds);
        for (volatile unsigned long turns = 0;; turns = turns + 1)
        {
        }
    }

    std::vector<pid_t> loops;
};
