#pragma once

// The test display's window manager held (SIGSTOP) for a moment, as a busy one is held up, and let go on
// (SIGCONT) once the moment is over. The window manager serves every later test on the display, so it is let
// go on whatever becomes of the test: when the object goes (a failed assertion returns early), and also when
// the test's process dies meanwhile (an abort, a crash, a kill), since a process of its own sends the
// SIGCONT.

#include <chrono>
#include <csignal>
#include <ctime>
#include <cerrno>
#include <fstream>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class HeldWindowManager
{
  public:
    HeldWindowManager(pid_t windowManager, std::chrono::milliseconds moment) : windowManager(windowManager)
    {
        // The process that lets it go on comes first, so that the window manager is never held without it. It
        // makes only calls that are safe in a child of a process with threads.
        letGo = ::fork();
        if (letGo == 0)
        {
            timespec left{static_cast<time_t>(moment.count() / 1000),
                          static_cast<long>(moment.count() % 1000) * 1000000L};
            while (::nanosleep(&left, &left) != 0 && errno == EINTR)
            {
            }
            ::kill(windowManager, SIGCONT);
            ::_exit(0);
        }
        held = letGo > 0 && ::kill(windowManager, SIGSTOP) == 0;
    }

    ~HeldWindowManager()
    {
        if (letGo > 0)
        {
            ::kill(letGo, SIGKILL);
            ::waitpid(letGo, nullptr, 0);
        }
        if (held)
            ::kill(windowManager, SIGCONT);
    }

    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;

    bool isHeld() const { return held; }

    // Returns once the moment is over and the window manager goes on.
    void waitForTheMomentToPass()
    {
        if (letGo > 0)
            ::waitpid(letGo, nullptr, 0);
        letGo = -1;
    }

  private:
    pid_t windowManager;
    pid_t letGo = -1;
    bool held = false;
};

// Whether the process is stopped now (state T in /proc/<pid>/stat).
inline bool isStopped(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto afterName = line.rfind(')');
    return afterName != std::string::npos && afterName + 2 < line.size() && line[afterName + 2] == 'T';
}
