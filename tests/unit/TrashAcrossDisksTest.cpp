// A preset deleted into a trash on another disk than the presets (XDG_DATA_HOME on a disk of its own) is
// copied there: whatever an earlier copy that a crash cut short left behind, and a piece at a time, however
// large the preset's file is.
#include "processor/PresetProblemText.h"
#include "processor/PresetStore.h"

#include "support/DiskSituations.h"
#include "support/TemporaryHome.h"
#include "support/TrashElsewhere.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
namespace fs = std::filesystem;

// A field of /proc/self/status in KiB ("VmHWM", the most this process has held in memory at once).
long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Forgets the most the process has held so far, so that VmHWM tells what comes after.
bool resetMemoryPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TrashAcrossDisks : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (!disksituations::canMount())
            GTEST_SKIP() << disksituations::whyNoMount();
        dataHome = std::make_unique<disksituations::DataHome>(path(home.path()) / "data");
        disk = std::make_unique<disksituations::Mount>(dataHome->path());
        ASSERT_TRUE(disk->tmpfs("160m")) << disk->error();
        ASSERT_TRUE(dataHome->makeTrash());
        ASSERT_TRUE(marqen::presetsFolder().createDirectory());
    }

    void TearDown() override
    {
        disk.reset();
        dataHome.reset();
    }

    static fs::path path(const juce::File& file) { return file.getFullPathName().toStdString(); }
    fs::path trashed(const std::string& name) const { return dataHome->trash() / "files" / name; }

    TemporaryHome home;
    std::unique_ptr<disksituations::DataHome> dataHome;
    std::unique_ptr<disksituations::Mount> disk;
};

TEST_F(TrashAcrossDisks, ALeftoverOfACopyACrashCutShortDoesNotBlockTheNextDelete)
{
    marqen::PresetData glue;
    glue.name = "Glue";
    ASSERT_TRUE(marqen::writePresetFile(marqen::userPresetFile("Glue"), glue));
    const auto original = bytesOf(path(marqen::userPresetFile("Glue")));
    for (const auto* leftover : {".Glue.solk.part", ".Glue.solk.tmp0"})
        std::ofstream(trashed(leftover)) << "a part of an earlier copy";

    marqen::PresetFileOutcome why;
    ASSERT_TRUE(marqen::deleteUserPresetFile("Glue", &why)) << marqen::describe(why);
    EXPECT_FALSE(marqen::userPresetFile("Glue").exists());
    EXPECT_EQ(bytesOf(trashed("Glue.solk")), original);
    EXPECT_TRUE(fs::exists(dataHome->trash() / "info" / "Glue.solk.trashinfo"));
    for (const auto* leftover : {".Glue.solk.part", ".Glue.solk.tmp0"})
        EXPECT_EQ(bytesOf(trashed(leftover)), "a part of an earlier copy") << "not ours to touch";
}

TEST_F(TrashAcrossDisks, APresetIsCopiedAPieceAtATime)
{
    constexpr long fileMiB = 128, boundMiB = 16;
    {
        std::ofstream big(path(marqen::userPresetFile("Big")), std::ios::binary);
        const std::string mebibyte(1 << 20, 'x');
        for (long i = 0; i < fileMiB; ++i)
            big << mebibyte;
    }
    ASSERT_TRUE(resetMemoryPeak()) << "the kernel forgets no memory peak here";
    const auto before = statusKiB("VmHWM");
    ASSERT_GT(before, 0);

    marqen::PresetFileOutcome why;
    ASSERT_TRUE(marqen::deleteUserPresetFile("Big", &why)) << marqen::describe(why);
    EXPECT_EQ(fs::file_size(trashed("Big.solk")), (std::uintmax_t)(fileMiB << 20));
    EXPECT_LT(statusKiB("VmHWM") - before, boundMiB * 1024)
        << "the most the process held while it copied a preset of " << fileMiB << " MiB";
}
} // namespace
