#pragma once

// A home folder whose name is not UTF-8 for the object's lifetime, and what the program prints to standard
// error meanwhile. Plain C++: the CLAP tests have no framework.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder in /tmp with a home inside whose name holds the byte 0x80, made by its bytes, holding the
// user's settings file as an earlier start wrote it; HOME names it while the object lives. The session's
// runtime folder lies outside it, as a desktop session has it: the framework asks the desktop's gsettings
// for the display's scale, and that keeps its own files there.
class HomeNotUtf8
{
  public:
    HomeNotUtf8()
    {
        namespace fs = std::filesystem;
        char name[] = "/tmp/solk-unnamed-XXXXXX";
        if (::mkdtemp(name) != nullptr)
            parent = name;
        char runtimeName[] = "/tmp/solk-runtime-XXXXXX";
        if (::mkdtemp(runtimeName) != nullptr)
            runtime = runtimeName;
        home = parent / "r\x80se";
        const auto settingsFolder = home / ".config" / "Orbel DSP" / "SOLK";
        std::error_code ignored;
        fs::create_directories(settingsFolder / "Presets", ignored);
        std::ofstream(settingsFolder / "settings.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
               "  <VALUE name=\"checkForUpdates\" val=\"0\"/>\n"
               "  <VALUE name=\"quickStartAtStartup\" val=\"0\"/>\n</PROPERTIES>\n";
        keep("HOME", previousHome);
        keep("XDG_RUNTIME_DIR", previousRuntime);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~HomeNotUtf8()
    {
        restore("HOME", previousHome);
        restore("XDG_RUNTIME_DIR", previousRuntime);
        std::error_code ignored;
        std::filesystem::remove_all(parent, ignored);
        std::filesystem::remove_all(runtime, ignored);
    }
    HomeNotUtf8(const HomeNotUtf8&) = delete;
    HomeNotUtf8& operator=(const HomeNotUtf8&) = delete;

    // The home's name as the program shows it: the byte that is not UTF-8 as \x80.
    std::string shownHome() const { return parent.string() + "/r\\x80se"; }

    std::filesystem::path parent, runtime, home;

  private:
    static void keep(const char* variable, std::string& into)
    {
        const char* value = std::getenv(variable);
        into = value != nullptr ? std::string(1, '=') + value : std::string();
    }
    static void restore(const char* variable, const std::string& kept)
    {
        if (kept.empty())
            unsetenv(variable);
        else
            setenv(variable, kept.c_str() + 1, 1);
    }

    std::string previousHome, previousRuntime;
};

// Standard error goes to a file while the object lives; text() ends the capture and returns what came.
class StandardErrorCapture
{
  public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        saved = ::dup(2);
        const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(capture, 2);
        ::close(capture);
    }
    ~StandardErrorCapture()
    {
        restore();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text()
    {
        restore();
        std::ifstream in(file);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

  private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }

    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("solk-stderr-" + std::to_string(::getpid()));
    int saved = -1;
};

// How often text holds part.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
