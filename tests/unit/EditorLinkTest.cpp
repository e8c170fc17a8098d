#include "services/EditorLink.h"
#include "services/UpdateTexts.h"

#include "UpdateTestSupport.h"

namespace orbel::online
{

namespace
{
// What an editor saw through its link.
struct EditorCalls
{
    // The callbacks capture this, so the object must live as long as the link can still call them;
    // the tests declare it right after its link in the same scope.
    explicit EditorCalls(EditorLink& link)
    {
        link.onUpdateStateChanged = [this] { ++stateChanges; };
        link.onUpdateAvailable = [this](const UpdateInfo& info) { updates.push_back(info.latest); };
        link.onMessage = [this](const juce::String& message) { messages.add(message); };
    }

    int stateChanges = 0;
    std::vector<juce::String> updates;
    juce::StringArray messages;
};

const juce::String upToDateText = "You're up to date: SOLK 1.0.1 is the latest version.";
const juce::String couldNotCheckText =
    "Could not check for updates. Check the connection and try again later.";

class EditorLinkTest : public UpdateServerTest
{
  protected:
    UpdateChecker checker;
};
} // namespace

TEST_F(EditorLinkTest, AManualCheckAlwaysAnswersTheUser)
{
    struct Case
    {
        const char* what;
        juce::String served;
        int status;
        std::vector<juce::String> updates;
        juce::StringArray messages;
    };
    // A 404 with an empty body is the failed case: it gives no update and only the could-not-check
    // text.
    const Case cases[] = {
        {"same version", description("1.0.1"), 200, {}, {upToDateText}},
        {"newer version", description("1.2.0"), 200, {"1.2.0"}, {}},
        {"no answer", "", 404, {}, {couldNotCheckText}},
    };

    for (const auto& c : cases)
    {
        // A new checker for each case, so the state the previous case left behind cannot answer
        // this one.
        UpdateChecker fresh;
        EditorLink link(fresh);
        EditorCalls calls(link);
        serve(c.served, c.status);

        link.checkNow();
        // A state change is taken as the end of the check; updates and messages are compared only
        // after it.
        ASSERT_TRUE(pumpUntil([&] { return calls.stateChanges > 0; })) << c.what;

        EXPECT_EQ(calls.updates, c.updates) << c.what;
        EXPECT_EQ(calls.messages, c.messages) << c.what;
    }
}

TEST_F(EditorLinkTest, AnAutomaticCheckOnlyRefreshesUnlessAnUpdateIsCritical)
{
    serve(description("1.2.0"));
    EditorLink link(checker);
    EditorCalls calls(link);

    link.opened();
    ASSERT_TRUE(pumpUntil([&] { return calls.stateChanges > 0; }));

    // The checker knows of the newer version even though the link reported nothing to the editor.
    EXPECT_EQ(checker.state.load(), UpdateChecker::updateAvailableState);
    EXPECT_TRUE(calls.updates.empty());
    EXPECT_TRUE(calls.messages.isEmpty());
}

TEST_F(EditorLinkTest, ACriticalUpdateIsShownByOneEditorOnce)
{
    serve(description("1.2.0", true));
    EditorLink first(checker), second(checker);
    EditorCalls firstCalls(first), secondCalls(second);

    first.opened();
    ASSERT_TRUE(pumpUntil([&] { return firstCalls.stateChanges > 0 && secondCalls.stateChanges > 0; }));

    // Both links share one checker, yet the critical notice reached exactly one of them.
    EXPECT_EQ(firstCalls.updates.size() + secondCalls.updates.size(), 1u);
    EXPECT_TRUE(firstCalls.messages.isEmpty() && secondCalls.messages.isEmpty());

    first.checkNow();
    ASSERT_TRUE(pumpUntil([&] { return firstCalls.stateChanges > 1 && secondCalls.stateChanges > 1; }));
    // After the manual check the sum is 2: the notice once, plus the asking editor's own answer.
    EXPECT_EQ(firstCalls.updates.size() + secondCalls.updates.size(), 2u)
        << "the manual answer, not the notice again";
    EXPECT_GE(firstCalls.updates.size(), 1u) << "the editor that asked gets the answer";
}

TEST_F(EditorLinkTest, EachEditorsManualCheckAnswersOnlyThatEditor)
{
    serve(description("1.0.1"));
    EditorLink asking(checker), other(checker);
    EditorCalls askingCalls(asking), otherCalls(other);

    asking.checkNow();
    ASSERT_TRUE(pumpUntil([&] { return askingCalls.stateChanges > 0 && otherCalls.stateChanges > 0; }));

    EXPECT_EQ(askingCalls.messages, juce::StringArray({upToDateText}));
    EXPECT_TRUE(otherCalls.messages.isEmpty());
    EXPECT_TRUE(otherCalls.updates.empty());
}

TEST_F(EditorLinkTest, AManualCheckMeetingAThrottledAutomaticCheckGetsItsOwnResult)
{
    serve(description("1.0.1"));

    // Twenty rounds, because opened() and checkNow() race inside the checker and one round may not
    // hit the overlap.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // A last check of now throttles the automatic check; the manual one must still make
        // exactly one request and report up to date.
        setSetting("lastUpdateCheck", juce::String(juce::Time::currentTimeMillis()));
        UpdateChecker fresh;
        EditorLink link(fresh);
        EditorCalls calls(link);
        const auto requestsBefore = requestCount();

        link.opened();
        link.checkNow();
        ASSERT_TRUE(pumpUntil([&] { return !calls.messages.isEmpty(); })) << attempt;

        EXPECT_EQ(calls.messages, juce::StringArray({upToDateText})) << attempt;
        EXPECT_EQ(requestCount() - requestsBefore, 1u) << attempt;
    }
}

TEST_F(EditorLinkTest, ClosingAnEditorDuringACheckIsSafe)
{
    serve(description("1.0.1"));
    EditorLink staying(checker);
    EditorCalls stayingCalls(staying);
    {
        EditorLink closing(checker);
        // Fails the test if the destroyed link's callback is ever reached after its scope ends.
        closing.onMessage = [](const juce::String&) { FAIL() << "a closed editor is never called"; };
        closing.checkNow();
    }

    ASSERT_TRUE(pumpUntil([&] { return stayingCalls.stateChanges > 0; }));
    // The staying editor did not ask, so the up-to-date answer is not shown to it.
    EXPECT_TRUE(stayingCalls.messages.isEmpty());
}

TEST(UpdateTexts, ResultMessagesPerState)
{
    EXPECT_EQ(updateResultText(UpdateChecker::upToDate), upToDateText);
    EXPECT_EQ(updateResultText(UpdateChecker::updateAvailableState), "");
    // 7 is no known state, and like not checked and failed it falls back to the could-not-check
    // text.
    for (const int state : {(int)UpdateChecker::notChecked, (int)UpdateChecker::checkFailed, 7})
        EXPECT_EQ(updateResultText(state), couldNotCheckText) << state;
}

TEST(UpdateTexts, AlertTextNamesVersionDateAndNotes)
{
    UpdateInfo info;
    info.latest = "1.2.0";
    EXPECT_EQ(describeUpdate(info), "SOLK 1.2.0 is available.");

    info.released = "2026-12-01";
    info.notes = {"Faster meters", ""};
    // The empty second note still gets its own bullet line, ending the text in a bullet and a
    // space.
    EXPECT_EQ(describeUpdate(info), juce::String::fromUTF8("SOLK 1.2.0 (2026-12-01) is available.\n"
                                                           "\xc2\xb7 Faster meters\n\xc2\xb7 "));
    EXPECT_EQ(updateAlertTitle(), "Update available");
}

TEST(UpdateTexts, BadgeShowsOnlyAKnownNewerVersion)
{
    EXPECT_EQ(updateBadgeText(true, juce::String("1.2.0")), "UPDATE 1.2.0");
    EXPECT_EQ(updateBadgeText(true, juce::String()), "");
    EXPECT_EQ(updateBadgeText(false, juce::String("1.2.0")), "");

    EXPECT_EQ(badgeKind("UPDATE 1.2.0"), BadgeKind::update);
    EXPECT_EQ(badgeKind("update 1.2.0"), BadgeKind::none);
    EXPECT_EQ(badgeKind(""), BadgeKind::none);
    EXPECT_EQ(middleDotSeparator().toStdString(), " \xc2\xb7 ");
}

TEST(UpdateTexts, DownloadNeedsASecureAddressWithSomethingAfterTheScheme)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.invalid/solk.exe", true}, {"HTTPS://x", true}, {"https://", false},
        {"http://example.invalid/solk.exe", false}, {"", false},
    };
    for (const auto& [address, usable] : cases)
    {
        UpdateInfo info;
        info.downloadUrl = address;
        EXPECT_EQ(info.hasDownload(), usable) << address;
    }
}

} // namespace orbel::online
