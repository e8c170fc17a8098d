// Opens the kit's alert windows on a real display, answers them with key presses through the window's
// peer and checks what the answer did and that the window is gone.
#include "services/UpdateTexts.h"
#include "uikit/AlertDialogs.h"
#include "uikit/MenuLook.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Runs the message loop for the given time so that asynchronous modal launches, key handling and
// self-deletion of windows actually happen.
void pumpMessages(int milliseconds = 150)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Counts alert windows still on the desktop, including any that have left the modal state but are
// not yet deleted.
int alertWindowsOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) != nullptr)
            ++count;
    return count;
}

// Only the modal component at index 0 is considered; it is returned if it is an alert window and
// null otherwise.
juce::AlertWindow* openAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(0))
                                             : nullptr;
}

struct ButtonInfo
{
    juce::String text;
    bool onReturn, onEscape;

    bool operator==(const ButtonInfo& other) const
    {
        return text == other.text && onReturn == other.onReturn && onEscape == other.onEscape;
    }
};

// Gives gtest readable output, so a failed EXPECT_EQ on button vectors shows each label with its
// Return and Escape bindings.
void PrintTo(const ButtonInfo& button, std::ostream* out)
{
    *out << button.text << (button.onReturn ? " +Return" : "") << (button.onEscape ? " +Escape" : "");
}

// Lists the text buttons in child order, with whether each one is registered for Return or Escape.
std::vector<ButtonInfo> buttonsOf(juce::AlertWindow& window)
{
    std::vector<ButtonInfo> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.push_back({button->getButtonText(),
                               button->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::returnKey)),
                               button->isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::escapeKey))});
    return buttons;
}

// The key goes where the system's key event would: to the peer, which hands it to the focused component.
void press(juce::AlertWindow& window, int keyCode)
{
    ASSERT_NE(window.getPeer(), nullptr);
    window.getPeer()->handleKeyPress(juce::KeyPress(keyCode));
    pumpMessages();
}

class AlertDialogsOnScreen : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Skips the test when no display is set, before any window is created.
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (ctest runs the unit tests on one)";
        editor = std::make_unique<juce::Component>();
        editor->setSize(500, 300);
        editor->setLookAndFeel(&look);
        // The editor becomes a real top-level window so that the alerts have an on-screen parent
        // and a peer to receive keys.
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        pumpMessages();
    }

    void TearDown() override
    {
        // Closes any alert a failed test left open, then pumps so it is deleted before the editor
        // goes.
        if (auto* window = openAlert())
            window->exitModalState(0);
        pumpMessages();
        // The look is detached before the editor is destroyed, because the look member outlives
        // the editor only until the fixture itself is destroyed.
        if (editor != nullptr)
            editor->setLookAndFeel(nullptr);
        editor.reset();
    }

    juce::AlertWindow& currentAlert()
    {
        // Pumps first because the alerts open asynchronously after the call returns.
        pumpMessages();
        auto* window = openAlert();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    void expectAllClosed()
    {
        EXPECT_EQ(openAlert(), nullptr);
        EXPECT_EQ(alertWindowsOnDesktop(), 0) << "the dismissed window deletes itself";
    }

    void snapshot(juce::AlertWindow& window, const char* name)
    {
        writeRender(window.createComponentSnapshot(window.getLocalBounds(), true, 2.0f), name);
    }

    orbel::MenuLook look;
    std::unique_ptr<juce::Component> editor;
};

orbel::online::UpdateInfo updateWithLink(const juce::String& link)
{
    orbel::online::UpdateInfo update;
    update.latest = "1.2.0";
    update.released = "2026-11-30";
    update.downloadUrl = link;
    update.notes = juce::StringArray{"Smoother release curve", "Faster preset browser"};
    return update;
}
} // namespace

TEST_F(AlertDialogsOnScreen, YesNoAnswersThroughTheCallbackOnlyForYes)
{
    struct Case
    {
        const char* what;
        int key;
        bool withAction;
        int expectedRuns;
    };
    const Case cases[] = {{"Return answers yes", juce::KeyPress::returnKey, true, 1},
                          {"Escape answers no", juce::KeyPress::escapeKey, true, 0},
                          {"yes without an action only closes", juce::KeyPress::returnKey, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        int runs = 0;
        std::function<void()> onYes;
        if (c.withAction)
            onYes = [&runs] { ++runs; };
        orbel::askYesNo(editor.get(), &look, "Save preset", "\"Vocal Glue\" exists. Replace it?", "REPLACE",
                        "CANCEL", onYes);
        EXPECT_EQ(runs, 0) << "the call returns before any answer";

        auto& window = currentAlert();
        EXPECT_EQ(&window.getLookAndFeel(), &look);
        EXPECT_EQ(window.getName(), "Save preset");
        const std::vector<ButtonInfo> expected{{"REPLACE", true, false}, {"CANCEL", false, true}};
        EXPECT_EQ(buttonsOf(window), expected);
        // Only one case writes a picture, so each render file is written once.
        if (c.key == juce::KeyPress::returnKey && c.withAction)
            snapshot(window, "alert_yes_no");

        press(window, c.key);
        EXPECT_EQ(runs, c.expectedRuns);
        expectAllClosed();
    }
}

TEST_F(AlertDialogsOnScreen, AnAnswerAfterTheParentIsGoneRunsNothing)
{
    int runs = 0;
    orbel::askYesNo(editor.get(), &look, "Save preset", "Replace it?", "REPLACE", "CANCEL",
                    [&runs] { ++runs; });
    auto& window = currentAlert();
    // The parent is destroyed while the alert is open. Return must then run nothing, yet the alert
    // must still close and delete itself.
    editor->setLookAndFeel(nullptr);
    editor.reset();
    press(window, juce::KeyPress::returnKey);
    EXPECT_EQ(runs, 0);
    expectAllClosed();
}

TEST_F(AlertDialogsOnScreen, UpdateAlertOffersDownloadOnlyForAUsableLink)
{
    struct Case
    {
        const char* link;
        std::vector<ButtonInfo> buttons;
    };
    // Only an https link with something after the scheme earns a download button. An empty link,
    // plain http, or a bare scheme all leave LATER alone.
    const Case cases[] = {
        {"https://example.com/solk-1.2.0.zip", {{"DOWNLOAD", true, false}, {"LATER", false, true}}},
        {"", {{"LATER", false, true}}},
        {"http://example.com/solk-1.2.0.zip", {{"LATER", false, true}}},
        {"https://", {{"LATER", false, true}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.link);
        const auto update = updateWithLink(c.link);
        orbel::showUpdateAlert(editor.get(), &look, update);

        auto& window = currentAlert();
        EXPECT_EQ(window.getName(), "Update available");
        // The description is a fixed prefix followed by describeUpdate's text for the same update.
        EXPECT_EQ(window.getDescription(), "Update available. " + orbel::online::describeUpdate(update));
        EXPECT_EQ(buttonsOf(window), c.buttons);
        if (c.buttons.size() == 2)
            snapshot(window, "alert_update");

        // Escape always means later; with a download button Return would open the browser, so only the
        // one-button window is answered with Return here (it presses "LATER").
        press(window, c.buttons.size() == 1 ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey);
        expectAllClosed();
    }
}

TEST_F(AlertDialogsOnScreen, MessageClosesWithReturnOrEscape)
{
    for (const int key : {juce::KeyPress::returnKey, juce::KeyPress::escapeKey})
    {
        orbel::showMessage(editor.get(), nullptr, "Presets", "The preset folder was created.");
        auto& window = currentAlert();
        // One OK button bound to both Return and Escape, so either key closes the message.
        const std::vector<ButtonInfo> expected{{"OK", true, true}};
        EXPECT_EQ(buttonsOf(window), expected);
        EXPECT_NE(&window.getLookAndFeel(), &look) << "no look given: the window keeps the one it has";
        press(window, key);
        expectAllClosed();
    }
}
