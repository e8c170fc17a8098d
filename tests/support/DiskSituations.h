#pragma once

// Real folders that refuse writes, for tests that need the disk to say no: a full disk (a tmpfs of 64 KiB
// filled to its end), a read-only mount (a folder bound over itself, then remounted read-only) and a folder
// replaced by a file. Mounting needs root and the right to mount (CI has both); each mount is undone when its object goes, even
// when the test failed. Plain C++: the CLAP tests have no framework.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace disksituations
{
namespace fs = std::filesystem;

// Whether this process may mount here, found once by mounting a small tmpfs: root alone is not enough in a
// container that withholds the right to mount. Empty when it may; otherwise why not.
inline const std::string& mountRefusal()
{
    static const std::string refusal = [] {
        if (::geteuid() != 0)
            return std::string("mounting a full or read-only disk needs root (CI runs as root)");
        char probe[] = "/tmp/solk-mount-probe-XXXXXX";
        if (::mkdtemp(probe) == nullptr)
            return "no folder to try a mount on: " + std::string(std::strerror(errno));
        std::string why;
        if (::mount("tmpfs", probe, "tmpfs", 0, "size=16k") == 0)
            ::umount2(probe, MNT_DETACH);
        else
            why = "mounting is not permitted here (" + std::string(std::strerror(errno)) + ")";
        ::rmdir(probe);
        return why;
    }();
    return refusal;
}

inline bool canMount()
{
    return mountRefusal().empty();
}

inline const char* whyNoMount()
{
    return mountRefusal().c_str();
}

// A mount on a folder, undone when the object goes (lazily, should something still use it).
class Mount
{
  public:
    explicit Mount(fs::path on) : where(std::move(on)) {}
    ~Mount()
    {
        if (mounted)
            ::umount2(where.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    // A tmpfs of that many bytes over the folder; what the folder held is hidden until the end.
    bool tmpfs(const std::string& size)
    {
        mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0755").c_str()) == 0;
        return mounted;
    }

    // The folder bound over itself, then made read-only: its files stay readable, nothing can be written.
    bool readOnly()
    {
        mounted = ::mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return mounted &&
               ::mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    std::string error() const { return std::strerror(errno); }

  private:
    fs::path where;
    bool mounted = false;
};

// Writes a file beside the others until the disk has no room left; true once a write said ENOSPC.
inline bool fillDisk(const fs::path& folder)
{
    const int out = ::open((folder / ".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    const std::vector<char> block(4096, 'x');
    bool full = false;
    for (int i = 0; i < 1 << 20 && !full; ++i)
        full = ::write(out, block.data(), block.size()) < 0 && errno == ENOSPC;
    ::close(out);
    return full;
}

// A folder moved aside and a plain file put in its place; the folder comes back when the object goes.
class FolderReplacedByFile
{
  public:
    explicit FolderReplacedByFile(fs::path folder) : original(std::move(folder)), aside(original)
    {
        aside += ".aside";
        std::error_code error;
        fs::rename(original, aside, error);
        replaced = !error;
        if (replaced)
            std::ofstream(original) << "a file where the folder was\n";
    }
    ~FolderReplacedByFile()
    {
        if (!replaced)
            return;
        std::error_code ignored;
        fs::remove(original, ignored);
        fs::rename(aside, original, ignored);
    }
    FolderReplacedByFile(const FolderReplacedByFile&) = delete;
    FolderReplacedByFile& operator=(const FolderReplacedByFile&) = delete;

    bool ok() const { return replaced; }

  private:
    fs::path original, aside;
    bool replaced = false;
};

// FNV-1a of the bytes: a change in any byte changes it.
inline std::uint64_t checksum(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    return hash;
}

// Every entry under root, by its path's bytes: a file's checksum, "folder" or "link". Paths holding any of
// the skipped names (such as the log folder, which records what happened) are left out.
inline std::map<std::string, std::string> contents(const fs::path& root,
                                                   const std::vector<std::string>& skipped = {})
{
    std::map<std::string, std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        const auto path = it->path().string();
        bool skip = false;
        for (const auto& name : skipped)
            skip = skip || path.find("/" + name) != std::string::npos;
        if (skip)
            continue;
        if (it->is_symlink())
            found[path] = "link";
        else if (it->is_directory())
            found[path] = "folder";
        else
        {
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            found[path] = std::to_string(checksum(bytes.str()));
        }
    }
    return found;
}

// The lines of a listing that differ, for a readable failure message.
inline std::string differences(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after)
{
    std::string text;
    for (const auto& [path, sum] : before)
        if (auto it = after.find(path); it == after.end())
            text += "\n  gone: " + path;
        else if (it->second != sum)
            text += "\n  changed: " + path;
    for (const auto& [path, sum] : after)
        if (before.find(path) == before.end())
            text += "\n  new: " + path;
    return text;
}
} // namespace disksituations
