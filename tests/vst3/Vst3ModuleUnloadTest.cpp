// The VST3 module leaves nothing behind that keeps it loaded: it exports its three entry points only, and a
// host that lets it go and loads it again gets it afresh, its start logged again. A copy of the bundle of
// the test's own, in a process of its own (ctest entry vst3_unload), as a host loads it first.
#include <gtest/gtest.h>

#include "HostedVst3.h"
#include "Vst3Module.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::string outputOf(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

fs::path sharedObjectIn(const fs::path& bundle)
{
    return bundle / "Contents" / "x86_64-linux" / "SOLK.so";
}

// Whether the process has any part of a file of that path (or ending) mapped.
bool mapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(path) != std::string::npos)
            return true;
    return false;
}

int startLines(const fs::path& home)
{
    std::ifstream log(home / ".config" / "Orbel DSP" / "SOLK" / "logs" / "solk.log");
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line.find("SOLK 1.0.1 started (VST3, ") != std::string::npos ? 1 : 0;
    return count;
}

class Vst3ModuleUnload : public testing::Test
{
  protected:
    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "home");
        fs::copy(SOLK_VST3_PATH, bundle, fs::copy_options::recursive);
        previousHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        ::setenv("HOME", (folder / "home").c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("HOME", previousHome.c_str(), 1);
        fs::remove_all(folder);
    }

    const fs::path folder = fs::temp_directory_path() / ("solk-vst3-unload-" + std::to_string(::getpid()));
    const fs::path bundle = folder / "SOLK.vst3";
    std::string previousHome;
};
} // namespace

TEST_F(Vst3ModuleUnload, ExportsOnlyItsEntryPoints)
{
    std::set<std::string> exported;
    std::istringstream symbols(outputOf("nm -D --defined-only '" + sharedObjectIn(bundle).string() + "'"));
    for (std::string address, kind, name; symbols >> address >> kind >> name;)
        exported.insert(kind + " " + name);
    const std::set<std::string> entryPoints{"T GetPluginFactory", "T ModuleEntry", "T ModuleExit"};
    EXPECT_EQ(exported, entryPoints);
}

TEST_F(Vst3ModuleUnload, LoadsAfreshAfterTheHostLetsItGo)
{
    // A module loaded before would have claimed the C++ library's shared statics that pin a module.
    ASSERT_FALSE(mapped("/SOLK.so")) << "another SOLK.so is loaded: run this test in a process of its own";
    const auto library = sharedObjectIn(bundle).string();
    HostApplication hostApplication;
    for (int load = 1; load <= 3; ++load)
    {
        SCOPED_TRACE("load " + std::to_string(load));
        {
            Vst3Module module(bundle.string());
            ASSERT_NE(module.factory(), nullptr);
            ASSERT_TRUE(mapped(library));
            HostedVst3 instance(module, &hostApplication);
            ASSERT_TRUE(instance.ok());
        }
        EXPECT_FALSE(mapped(library)) << "still mapped after the host let it go";
        void* stillOpen = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(stillOpen, nullptr) << "still loaded after the host let it go";
        if (stillOpen != nullptr)
            ::dlclose(stillOpen);
        EXPECT_EQ(startLines(folder / "home"), load) << "each load logs its start";
    }
}
