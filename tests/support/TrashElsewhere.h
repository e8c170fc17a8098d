#pragma once

// The desktop's trash in a folder of the test's own: XDG_DATA_HOME points there for the life of the object,
// so that a disk mounted on that folder is the trash's disk and not the presets' one. Plain C++.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace disksituations
{
class DataHome
{
  public:
    explicit DataHome(std::filesystem::path folder) : where(std::move(folder))
    {
        std::filesystem::create_directories(where);
        ::setenv("XDG_DATA_HOME", where.c_str(), 1);
    }
    ~DataHome() { ::unsetenv("XDG_DATA_HOME"); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

    const std::filesystem::path& path() const { return where; }
    std::filesystem::path trash() const { return where / "Trash"; }

    // The trash's folders, as a desktop that has deleted a file before has them.
    bool makeTrash() const
    {
        std::error_code error;
        std::filesystem::create_directories(trash() / "files", error);
        std::filesystem::create_directories(trash() / "info", error);
        return !error;
    }

  private:
    std::filesystem::path where;
};
} // namespace disksituations
