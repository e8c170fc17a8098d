// Two instances with their editors open in a host of the test's own that serves the plug-in's file
// descriptors only through the run loops its views were given; one instance goes, the other's editor must
// still repaint and take the pointer. Runs on a private display with a window manager (with-x-display.sh).
// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include <gtest/gtest.h>

#include "HostRunLoop.h"
#include "HostedVst3.h"
#include "Vst3HostTest.h"
#include "tests/support/EditorPictures.h"
#include "tests/support/ScreenPicture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
struct Removal
{
    const char* host;
    bool oneRunLoopForAllViews; // else each view has its own, let go with its instance
    HostedVst3::EditorClosing closing;
};

// Ardour 7 hands every view the same run loop and takes a view down with removed(), then setFrame(nullptr).
const Removal kRemovals[] = {
    {"one run loop for all views, removed() first (Ardour 7)", true,
     HostedVst3::EditorClosing::removedThenFrameCleared},
    {"one run loop for all views, frame cleared first", true,
     HostedVst3::EditorClosing::frameClearedThenRemoved},
    {"a run loop per view, removed() first", false, HostedVst3::EditorClosing::removedThenFrameCleared},
    {"a run loop per view, frame cleared first", false, HostedVst3::EditorClosing::frameClearedThenRemoved},
};

// The colour switch's keys and the CLEAN key in them, in the editor at its design size of 1000 x 339.
constexpr int kColourKeysX = 28, kColourKeysY = 252, kColourKeysWidth = 145, kColourKeysHeight = 42;
constexpr int kCleanKeyX = 52, kCleanKeyY = 270;

std::string render(const std::string& name)
{
    std::filesystem::create_directories(SOLK_RENDER_DIR);
    return SOLK_RENDER_DIR "/" + name + ".png";
}

int run(const std::string& command)
{
    return std::system(command.c_str());
}

Picture colourKeysOnScreen(const HostedVst3& instance)
{
    const auto [left, top] = instance.screenPosition();
    return screenPicture(left + kColourKeysX, top + kColourKeysY, kColourKeysWidth, kColourKeysHeight);
}

bool screenshotOfColourKeys(const HostedVst3& instance, const std::string& file)
{
    const auto [left, top] = instance.screenPosition();
    const auto geometry = std::to_string(kColourKeysWidth) + "x" + std::to_string(kColourKeysHeight) + "+" +
                          std::to_string(left + kColourKeysX) + "+" + std::to_string(top + kColourKeysY);
    return run("import -window root -crop " + geometry + " " + file) == 0;
}

// The number an ImageMagick command prints first; -1 when it prints none.
double numberPrintedBy(const std::string& command)
{
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr)
        return -1.0;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, output) != nullptr;
    ::pclose(output);
    return read ? std::atof(text) : -1.0;
}

// The mean brightness of a picture, 0 to 1.
double meanBrightness(const std::string& file)
{
    return numberPrintedBy("convert '" + file + "' -colorspace Gray -format '%[fx:mean]' info:");
}

// How many pixels of two pictures of one size differ by more than a tenth of the range.
double differingPixels(const std::string& a, const std::string& b)
{
    return numberPrintedBy("compare -metric AE -fuzz 10% '" + a + "' '" + b + "' null: 2>&1");
}

class Vst3EditorRunLoops : public Vst3HostTest<>
{
  protected:
    Vst3Module& module = builtModule();
};
} // namespace

TEST_F(Vst3EditorRunLoops, RemovingOneInstanceLeavesTheOtherEditorRepaintingAndTakingClicks)
{
    for (const auto& removal : kRemovals)
    {
        SCOPED_TRACE(removal.host);
        // Away from where the editors open, so that no tooltip covers the keys.
        ASSERT_EQ(run("xdotool mousemove 1270 1015"), 0);
        auto removed = std::make_unique<HostedVst3>(module, &hostApplication);
        HostedVst3 kept(module, &hostApplication);
        ASSERT_TRUE(removed->ok() && kept.ok());
        const auto colour = kept.parameterTitled(u"Colour");
        ASSERT_GE(colour, 0);

        // The run loop of the view opened first sits lowest in memory.
        HostRunLoop* removedLoop = HostRunLoop::take();
        HostRunLoop* keptLoop = removal.oneRunLoopForAllViews ? removedLoop : HostRunLoop::take();
        ASSERT_TRUE(removed->openEditor(display, *removedLoop));
        ASSERT_TRUE(kept.openEditor(display, *keptLoop));
        const auto before = render("vst3_colour_keys_before_click");
        const auto after = render("vst3_colour_keys_after_click");
        // The keys drawn over the window's black background.
        ASSERT_TRUE(HostRunLoop::pumpUntil(
            [&] { return screenshotOfColourKeys(kept, before) && meanBrightness(before) > 0.05; }))
            << "the kept editor's colour keys were never drawn";

        removed->closeEditor(removal.closing);
        removed.reset();
        if (!removal.oneRunLoopForAllViews)
            removedLoop->letGo();

        Picture still;
        ASSERT_TRUE(holdsStill([&] { return colourKeysOnScreen(kept); }, HostRunLoop::pumpAll,
                               "the kept editor's colour keys", &still));
        ASSERT_TRUE(keepForALook(still, "vst3_colour_keys_before_click"));
        const auto [left, top] = kept.screenPosition();
        ASSERT_EQ(run("xdotool mousemove " + std::to_string(left + kCleanKeyX) + " " +
                      std::to_string(top + kCleanKeyY) + " click 1"),
                  0);
        const auto id = static_cast<Steinberg::Vst::ParamID>(colour);
        EXPECT_TRUE(HostRunLoop::pumpUntil([&] { return kept.parameter(id) == 0.0; }))
            << "the click did not reach the editor";
        EXPECT_TRUE(kept.handler.anyEdit()) << "the host heard of no edit";
        EXPECT_TRUE(HostRunLoop::pumpUntil(
            [&] { return screenshotOfColourKeys(kept, after) && differingPixels(before, after) > 100; }))
            << "the keys were not repainted: " << before << ", " << after;

        kept.closeEditor(HostedVst3::EditorClosing::removedThenFrameCleared);
        removedLoop->letGo();
        keptLoop->letGo();
    }
}
