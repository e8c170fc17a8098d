// What a VST3 host hears when the state it saves changes outside the parameters (the preset's name, the A/B
// slot, the UI size): IComponentHandler2::setDirty for each such change, and nothing at all, neither setDirty
// nor a restart, while its editor only opens, closes or is fitted to the size it has after the host restored
// a session's state. The host embeds the editor as Ardour 7 does, into a window of 1 x 1 that it sizes once
// the editor is inside. Runs on a private display with a window manager (with-x-display.sh).
// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include <gtest/gtest.h>

#include "HostRunLoop.h"
#include "HostedVst3.h"
#include "Vst3HostTest.h"
#include "tests/support/EditorPictures.h"
#include "tests/support/EditorKeyboardFlows.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Keys of the editor's top bar at 100 %, in its own pixels.
constexpr editorflows::Point kNextPresetKey{435, 19}, kSlotBKey{881, 19}, kSlotAKey{851, 19};

bool editorPainted(const HostedVst3& instance)
{
    const auto [x, y] = instance.screenPosition();
    return topBarPainted("vst3_dirty_editor_painted", x, y);
}

void click(const HostedVst3& instance, editorflows::Point key)
{
    const auto [x, y] = instance.screenPosition();
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(x + key.x) + " " +
                           std::to_string(y + key.y) + " click 1")
                              .c_str()),
              0);
}

class Vst3SessionDirty : public Vst3HostTest<>
{
  protected:
    void SetUp() override
    {
        Vst3HostTest::SetUp();
        if (!ready())
            return;
        // Away from where the editors open, so that no tooltip covers the keys.
        ASSERT_EQ(std::system("xdotool mousemove 1270 1015"), 0);
    }

    // Opens the editor as Ardour does and waits until it has painted.
    void openEditor(HostedVst3& instance, HostRunLoop& runLoop)
    {
        ASSERT_TRUE(instance.openEditor(display, runLoop, HostedVst3::Embedding::oneByOneThenSized));
        ASSERT_TRUE(HostRunLoop::pumpUntil([&] { return editorPainted(instance); }))
            << "the editor never painted";
    }

    // The state a host saved with its session after the user had set the UI size to 75 %.
    std::vector<char> sessionWithAUiSize()
    {
        HostedVst3 instance(builtModule(), &hostApplication);
        HostRunLoop* runLoop = HostRunLoop::take();
        openEditor(instance, *runLoop);
        EXPECT_TRUE(instance.resizeEditor(750, 254));
        EXPECT_TRUE(HostRunLoop::pumpUntil([&] { return instance.handler.dirtyMarks() > 0; }));
        instance.closeEditor(HostedVst3::EditorClosing::removedThenFrameCleared);
        runLoop->letGo();
        return instance.savedState();
    }
};
} // namespace

TEST_F(Vst3SessionDirty, OpeningAndClosingTheEditorAfterARestoreTellsTheHostNothing)
{
    const struct
    {
        const char* what;
        std::vector<char> state;
        std::pair<int, int> otherSize; // a size the host then gives the editor
    } sessions[] = {
        {"a session saved without a UI size",
         HostedVst3(builtModule(), &hostApplication).savedState(),
         {750, 254}},
        {"a session saved at 75 %", sessionWithAUiSize(), {1000, 339}},
    };
    for (const auto& session : sessions)
    {
        SCOPED_TRACE(session.what);
        ASSERT_FALSE(session.state.empty());
        HostedVst3 instance(builtModule(), &hostApplication);
        ASSERT_TRUE(instance.restoreState(session.state));
        const int restartsAfterRestore = instance.handler.restartRequests();
        EXPECT_EQ(instance.handler.dirtyMarks(), 0) << "restoring the session's own state";

        HostRunLoop* runLoop = HostRunLoop::take();
        ASSERT_NE(runLoop, nullptr);
        for (int opening = 0; opening < 2; ++opening)
        {
            openEditor(instance, *runLoop);
            const auto [width, height] = instance.windowSize();
            EXPECT_TRUE(instance.resizeEditor(width, height)) << "the host fits the editor to its own size";
            ASSERT_TRUE(HostRunLoop::pumpUntil([&] { return editorPainted(instance); }));
            if (opening == 0)
                instance.closeEditor(HostedVst3::EditorClosing::removedThenFrameCleared);
        }

        // A real change after all that is told once: nothing was told before it.
        ASSERT_TRUE(instance.resizeEditor(session.otherSize.first, session.otherSize.second));
        EXPECT_TRUE(HostRunLoop::pumpUntil([&] { return instance.handler.dirtyMarks() > 0; }))
            << "the host never heard of the new size";
        EXPECT_EQ(instance.handler.dirtyMarks(), 1)
            << "opening, closing or fitting the editor marked the session";
        EXPECT_EQ(instance.handler.restartRequests(), restartsAfterRestore);
        instance.closeEditor(HostedVst3::EditorClosing::removedThenFrameCleared);
        runLoop->letGo();
    }
}

// Each change the user makes in the editor to what the host saves besides the parameters, through the X
// server, marks the host's session modified.
TEST_F(Vst3SessionDirty, ChangesOutsideTheParametersMarkTheSession)
{
    HostedVst3 instance(builtModule(), &hostApplication);
    HostRunLoop* runLoop = HostRunLoop::take();
    ASSERT_NE(runLoop, nullptr);
    openEditor(instance, *runLoop);
    ASSERT_TRUE(editorflows::plugInTakesTheKeyboard(instance.hostWindow(), HostRunLoop::pumpAll))
        << "the plug-in's window never got the keyboard";
    const std::string savedName = "Marked " + std::to_string(::getpid());
    const auto savedFile = editorflows::presetsFolder() / (savedName + ".solk");

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a UI size the host sets", [&] { EXPECT_TRUE(instance.resizeEditor(1500, 508)); }},
        {"the UI size back", [&] { EXPECT_TRUE(instance.resizeEditor(1000, 339)); }},
        {"the next preset's name", [&] { click(instance, kNextPresetKey); }},
        {"slot B", [&] { click(instance, kSlotBKey); }},
        {"slot A", [&] { click(instance, kSlotAKey); }},
        {"the preset saved under a new name",
         [&]
         {
             const auto [x, y] = instance.screenPosition();
             editorflows::run({"save as", false, editorflows::saveAs(savedName.c_str()), {}},
                              {{{x, y}, instance.hostWindow()}, HostRunLoop::pumpAll, {}});
             EXPECT_TRUE(HostRunLoop::pumpUntil([&] { return std::filesystem::exists(savedFile); }))
                 << savedFile;
         }},
    };
    for (const auto& c : changes)
    {
        const int before = instance.handler.dirtyMarks();
        c.change();
        EXPECT_TRUE(HostRunLoop::pumpUntil([&] { return instance.handler.dirtyMarks() > before; })) << c.what;
    }
    std::filesystem::remove(savedFile);
    instance.closeEditor(HostedVst3::EditorClosing::removedThenFrameCleared);
    runLoop->letGo();
}
