#pragma once

// Another program's window beside the host's, as a user has one open to switch to: the program
// (AnotherProgram.cpp) runs in a process of its own with its own connection to the display, and tells the
// keys its window received. Plain C++: the CLAP tests have no framework.

#include "EditorKeyboardFlows.h"
#include "WaitFor.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class AnotherProgram
{
  public:
    // Starts the program with a window of that name; `turn` runs the host's loop while the test waits.
    AnotherProgram(const std::string& windowName, const waiting::Turn& turn)
        : name(windowName), output(std::filesystem::temp_directory_path() /
                                   ("solk-another-program-" + std::to_string(::getpid()) + ".keys"))
    {
        std::filesystem::remove(output);
        std::string program = SOLK_ANOTHER_PROGRAM_PATH;
        char* argv[] = {program.data(), name.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&process, program.c_str(), &actions, nullptr, argv, environ) != 0)
            process = 0;
        posix_spawn_file_actions_destroy(&actions);
        if (process == 0)
            return;
        shown = waiting::waitFor(
            "another program's window \"" + name + "\" on screen, managed by the window manager",
            [&]
            {
                const auto found =
                    editorflows::outputOf(editorflows::visibleWindowsNamed(name) + " 2>/dev/null");
                ownWindow = std::strtoul(found.c_str(), nullptr, 10);
                return ownWindow != 0 && editorflows::outputOf("xprop -id " + std::to_string(ownWindow) +
                                                               " WM_STATE 2>/dev/null")
                                                 .find("Normal") != std::string::npos;
            },
            turn);
    }

    ~AnotherProgram()
    {
        if (process != 0)
        {
            ::kill(process, SIGTERM);
            int status = 0;
            ::waitpid(process, &status, 0);
        }
        std::filesystem::remove(output);
    }

    AnotherProgram(const AnotherProgram&) = delete;
    AnotherProgram& operator=(const AnotherProgram&) = delete;

    // Whether the program runs with its window on screen.
    testing::AssertionResult started() const
    {
        if (process == 0)
            return testing::AssertionFailure()
                   << "another program did not start: " << SOLK_ANOTHER_PROGRAM_PATH;
        return shown;
    }

    unsigned long window() const { return ownWindow; }

    // The keys its window received so far, in order ("ctrl+z").
    std::vector<std::string> keys() const
    {
        std::vector<std::string> received;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);)
            received.push_back(line);
        return received;
    }

  private:
    std::string name;
    std::filesystem::path output;
    pid_t process = 0;
    unsigned long ownWindow = 0;
    testing::AssertionResult shown = testing::AssertionFailure() << "not started";
};
