// The X clipboard when the host's one thread runs the framework's loop, as in Qtractor: the host asks for the
// text just copied in SOLK's name box and waits on that thread without turning the loop, and SOLK pastes
// what the host's own window owns, which the host answers only between its other work.

// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include "EditorInToolWindow.h"

#include "HostClipboard.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace
{
using namespace std::chrono_literals;
using namespace editorflows;

// Long enough for any answer that does not wait for the host's thread, and far shorter than the host's
// thread is kept away from its loop when the answer does.
constexpr auto answerBound = 3000ms;

class SolkClapClipboard : public EditorInToolWindow
{
};

// The name inside the preset file saved under that name, once the file is there (at most 10 s of the host's
// loop); empty when it never came.
std::string presetNameSavedAs(const std::string& name, const std::function<void(int)>& runFor)
{
    const auto file = presetsFolder() / (name + ".solk");
    EXPECT_TRUE(waiting::waitFor(
        "the preset file " + file.string(), [&] { return std::filesystem::exists(file); }, runFor));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return attributeOf(text.str(), "presetName");
}

// The names of the preset files saved, for a failure's text.
std::string presetsSaved()
{
    std::string names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(presetsFolder(), ignored))
        names += " \"" + entry.path().stem().string() + "\"";
    return names.empty() ? " none" : names;
}
} // namespace

TEST_F(SolkClapClipboard, TheHostGetsTextCopiedInTheNameBoxWhileItsThreadWaits)
{
    steps({click(at::saveAsKey), type("Copied Name"), keys("ctrl+a ctrl+c")});

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(askClipboardText(parent.display, parent.window, answerBound), "Copied Name");
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    RecordProperty("answeredAfterMs", static_cast<int>(waited.count()));
    steps({keys("Escape")});
}

TEST_F(SolkClapClipboard, TextTheHostsWindowOwnsPastesIntoTheNameBox)
{
    HostClipboardOwner owner(parent.display, parent.window, "Host Owned");
    ASSERT_TRUE(owner.owns());
    hostWork = [&owner] { owner.serve(); };

    steps({click(at::saveAsKey), selectOpenedName(), keys("ctrl+v"), keys("Return")});
    hostWork = [] {};

    EXPECT_EQ(presetNameSavedAs("Host Owned", runFor), "Host Owned");
}

// Keys typed right after Ctrl+V all reach the plug-in's window before the host's thread serves its own window
// again, so the text the host owns arrives after them: they act after it, in the order typed. When the owner
// never answers, they act once the paste gives up.
TEST_F(SolkClapClipboard, KeysTypedAfterAPasteActAfterItsText)
{
    HostClipboardOwner owner(parent.display, parent.window, "Host Owned");
    ASSERT_TRUE(owner.owns());
    struct Case
    {
        bool ownerAnswers;
        const char* typed;
        const char* savedAs;
    };
    for (const auto& [ownerAnswers, typed, savedAs] :
         {Case{true, "ctrl+a ctrl+v Return", "Host Owned"},
          Case{true, "ctrl+a ctrl+v shift+z Return", "Host OwnedZ"},
          Case{false, "ctrl+a ctrl+v shift+z Return", "Z"}})
    {
        SCOPED_TRACE(typed);
        hostWork = [&owner, answers = ownerAnswers]
        {
            if (answers)
                owner.serve();
        };
        steps({click(at::saveAsKey), keys(typed)});
        EXPECT_EQ(presetNameSavedAs(savedAs, runFor), savedAs) << "presets saved:" << presetsSaved();
    }
    hostWork = [] {};
}
