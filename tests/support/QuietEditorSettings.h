#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Writes the plug-in's settings file under $HOME so that an editor opened by a test neither asks the update
// server nor opens the quick start: the tests of a hosted editor must not reach the network.
inline bool writeQuietEditorSettings()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        return false;
    const auto folder = std::filesystem::path(home) / ".config" / "Orbel DSP" / "SOLK";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / "settings.xml", std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"checkForUpdates\" val=\"0\"/>\n"
           "  <VALUE name=\"quickStartAtStartup\" val=\"0\"/>\n"
           "</PROPERTIES>\n";
    return static_cast<bool>(out);
}
