#include "SolkInstance.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

int linesContaining(const fs::path& file, const std::string& text)
{
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

fs::path findFile(const fs::path& folder, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return entry.path();
    return {};
}
} // namespace

// A copy of the module is a module of its own (its own statics), as a second host process would load it.
TEST(SolkClapLog, AModuleLogsItsStartOnceForAllItsInstances)
{
    const auto home = fs::temp_directory_path() / ("solk-start-log-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const auto copy = home / "SOLK-copy.clap";
    fs::copy_file(SOLK_CLAP_PATH, copy);
    const std::string previousHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);

    // Never unloaded: the framework inside keeps threads until the process ends.
    auto* module = new ClapModule(copy.string());
    ASSERT_TRUE(module->loaded()) << module->error();
    for (int instance = 0; instance < 2; ++instance)
    {
        ClapTestHost host;
        const auto* plugin =
            module->factory->createPlugin(module->factory, host.record(), module->descriptor()->id);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->init(plugin));
        plugin->destroy(plugin);
    }
    ::setenv("HOME", previousHome.c_str(), 1);

    const auto log = findFile(home, "solk.log");
    ASSERT_FALSE(log.empty()) << "no log file under " << home;
    EXPECT_EQ(log.parent_path().filename(), "logs");
    EXPECT_EQ(linesContaining(log, "SOLK 1.0.1 started (CLAP, host "), 1);
    // The name and version the host gives itself.
    EXPECT_EQ(linesContaining(log, "SOLK 1.0.1 started (CLAP, host SOLK test host 1.0, "), 1);
    EXPECT_EQ(linesContaining(log, " 64-bit)"), 1);
    fs::remove_all(home);
}
