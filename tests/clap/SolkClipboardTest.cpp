// The X clipboard when the host's one thread runs the framework's loop, as in Qtractor: the host asks for the
// text just copied in SOLK's name box and waits on that thread without turning the loop, and SOLK pastes
// what the host's own window owns, which the host answers only between its other work.

// Before Xlib, whose macros (None, Status) would break the test framework's headers.
#include "EditorInToolWindow.h"

#include "HostClipboard.h"
#include "ThreadsNamed.h"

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

// A paste gives up on an owner that has not answered this long after it asked.
constexpr auto pasteGivesUpAfter = 1000ms;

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
// again, so the text the host owns arrives after them: they act after it, in the order typed.
TEST_F(SolkClapClipboard, KeysTypedAfterAPasteActAfterItsText)
{
    HostClipboardOwner owner(parent.display, parent.window, "Host Owned");
    ASSERT_TRUE(owner.owns());
    hostWork = [&owner] { owner.serve(); };
    struct Case
    {
        const char* typed;
        const char* savedAs;
    };
    for (const auto& [typed, savedAs] :
         {Case{"ctrl+a ctrl+v Return", "Host Owned"}, Case{"ctrl+a ctrl+v shift+z Return", "Host OwnedZ"}})
    {
        SCOPED_TRACE(typed);
        steps({click(at::saveAsKey), keys(typed)});
        EXPECT_EQ(presetNameSavedAs(savedAs, runFor), savedAs) << "presets saved:" << presetsSaved();
    }
    hostWork = [] {};
}

// A host whose thread is held elsewhere owns both selections and never answers: the paste gives up once, a
// second after it asked, rather than once per request it makes. The keys typed after Ctrl+V then act, with
// nothing pasted before them.
TEST_F(SolkClapClipboard, APasteFromAnOwnerThatNeverAnswersGivesTheKeysBackWithinASecond)
{
    HostClipboardOwner owner(parent.display, parent.window, "Never Sent", true);
    ASSERT_TRUE(owner.owns());
    hostWork = [&owner] { owner.neverAnswer(); };
    steps({click(at::saveAsKey), unseen(keys("ctrl+a ctrl+v shift+z Return"))});
    std::chrono::steady_clock::time_point savedAt;
    ASSERT_TRUE(waiting::waitFor(
        "the keys after the paste to save the preset \"Z\"",
        [&]
        {
            savedAt = std::chrono::steady_clock::now();
            return std::filesystem::exists(presetsFolder() / "Z.solk");
        },
        runFor))
        << "presets saved:" << presetsSaved();
    hostWork = [] {};
    ASSERT_TRUE(owner.firstRequest.has_value()) << "the paste never asked the host for the clipboard";

    // The second the paste waits, and as much again for the keys' way to the preset file on a busy machine.
    const auto keysActedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(savedAt - *owner.firstRequest);
    RecordProperty("keysActedAfterMs", static_cast<int>(keysActedAfter.count()));
    EXPECT_LT(keysActedAfter.count(), (pasteGivesUpAfter + 1000ms).count())
        << "the keys acted " << keysActedAfter.count() << " ms after the paste asked the host";
}

// The X server closed the plug-in's clipboard connection (as it does when a client is killed through it, as
// xkill does): a later paste answers at once, so the keys after it act, and a later copy reaches other
// programs.
TEST_F(SolkClapClipboard, APasteAfterTheClipboardsConnectionFailedAnswersAtOnce)
{
    steps({click(at::saveAsKey), type("Copied"), keys("ctrl+a ctrl+c")});
    const Atom clipboardAtom = atomNamed(parent.display, "CLIPBOARD");
    Window plugInsWindow = 0;
    ASSERT_TRUE(waiting::waitFor(
        "the plug-in to own the X clipboard",
        [&]
        {
            plugInsWindow = XGetSelectionOwner(parent.display, clipboardAtom);
            return plugInsWindow != 0 && plugInsWindow != parent.window;
        },
        runFor));
    XKillClient(parent.display, plugInsWindow);
    XSync(parent.display, False);
    ASSERT_TRUE(waiting::waitFor(
        "the plug-in's clipboard thread to end with its connection",
        [] { return threadsNamedNow("JUCE clipboard") == 0; }, runFor));

    steps({unseen(keys("ctrl+a ctrl+v shift+z Return"))});
    ASSERT_TRUE(waiting::waitFor(
        "the keys after the paste to save the preset \"Z\"",
        [] { return std::filesystem::exists(presetsFolder() / "Z.solk"); }, runFor, pasteGivesUpAfter * 5))
        << "presets saved:" << presetsSaved();

    steps({click(at::saveAsKey), type("Copied Again"), keys("ctrl+a ctrl+c")});
    EXPECT_EQ(askClipboardText(parent.display, parent.window, answerBound), "Copied Again");
    steps({keys("Escape")});
}
