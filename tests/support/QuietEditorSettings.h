#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <stdlib.h>

// The plug-in's settings file under $HOME.
inline std::filesystem::path editorSettingsFile()
{
    const char* home = std::getenv("HOME");
    return home == nullptr ? std::filesystem::path()
                           : std::filesystem::path(home) / ".config" / "Orbel DSP" / "SOLK" / "settings.xml";
}

// Writes the settings file with these VALUE elements, and the update server never asked: the tests of a
// hosted editor must not reach the network.
inline bool writeEditorSettings(const std::string& values)
{
    const auto file = editorSettingsFile();
    if (file.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"checkForUpdates\" val=\"0\"/>\n"
        << values << "</PROPERTIES>\n";
    return static_cast<bool>(out);
}

// Settings under which an editor opened by a test does not open the quick start either.
inline bool writeQuietEditorSettings()
{
    return writeEditorSettings("  <VALUE name=\"quickStartAtStartup\" val=\"0\"/>\n");
}

// A first start: HOME points at a fresh folder of its own while this lives, whose settings file records
// nothing yet about the quick start. Tests that run beside it with the shared HOME neither see it nor disturb
// it.
class FirstStartHome
{
  public:
    FirstStartHome() : previous(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "")
    {
        char name[] = "/tmp/solk-first-start-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            return;
        folder = name;
        ::setenv("HOME", name, 1);
        written = writeEditorSettings("");
    }
    ~FirstStartHome()
    {
        ::setenv("HOME", previous.c_str(), 1);
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
    FirstStartHome(const FirstStartHome&) = delete;
    FirstStartHome& operator=(const FirstStartHome&) = delete;

    bool ok() const { return written; }

  private:
    std::string previous, folder;
    bool written = false;
};

// The settings file as it is on disk now.
inline std::string editorSettingsText()
{
    std::ifstream in(editorSettingsFile());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the settings file records about the quick start at the editor's opening: "" while nothing is.
inline std::string quickStartRecord()
{
    std::smatch found;
    const auto text = editorSettingsText();
    return std::regex_search(text, found, std::regex("name=\"quickStartAtStartup\" val=\"([^\"]*)\""))
               ? found[1].str()
               : "";
}
