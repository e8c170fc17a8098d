/*
 * Tests UpdateChecker against the loopback server set up by UpdateServerTest. run(force) fetches,
 * verifies and records a signed description on the calling thread. checkIfDue and requestCheck
 * start the same work as a job in updateCheckSlot; the tests pump the message loop until a change
 * is broadcast or answeredRequests reaches the request's number. The tests cover which
 * descriptions set which state, which are refused and keep the previous result, the 24-hour
 * throttle kept in the lastUpdateCheck setting, critical notices shown once per version, and the
 * log line each failure writes. The helpers derive tampered signatures and bodies from a good
 * signed description.
 */
#include "services/Log.h"
#include "services/SharedWorkers.h"
#include "services/UpdateChecker.h"
#include "services/UpdateSource.h"

#include "UpdateTestSupport.h"

namespace orbel::online
{

namespace
{
juce::String withSignature(const juce::String& signedText, const juce::String& sig)
{
    // Only "sig" changes; the signed members and their values stay, so a refusal can come only
    // from the signature.
    auto document = juce::JSON::parse(signedText);
    document.getDynamicObject()->setProperty("sig", sig);
    return juce::JSON::toString(document, true);
}

juce::String signatureOf(const juce::String& signedText)
{
    return juce::JSON::parse(signedText)["sig"].toString();
}

juce::String outOfRangeSignature(const juce::String& signedText)
{
    // The part of the public key text after the first comma is read in hex as n, and the signature
    // as s.
    juce::BigInteger s, n;
    s.parseString(signatureOf(signedText), 16);
    n.parseString(TestSigningKey::shared().publicKey.toString().fromFirstOccurrenceOf(",", false, false), 16);
    // s + n is congruent to s modulo n but lies outside 0 to n-1, so the result is refused only if
    // the range is checked and not just the reduced value.
    s += n;
    return s.toString(16);
}

// For example, repeated("[", 3) gives "[[[".
std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    // Replaces only the first occurrence; every call here passes text that contains what.
    return text.replace(text.find(what), what.size(), with);
}

class UpdateCheckerRun : public UpdateServerTest
{
  protected:
    // Shared by all steps of a test, so later runs see the result of earlier ones.
    UpdateChecker checker;
};
} // namespace

TEST_F(UpdateCheckerRun, AcceptedDescriptionsSetTheState)
{
    struct Case
    {
        const char* latest;
        int state;
        bool available;
    };
    // Each case uses a fresh checker, so no result carries over; 1.0.1, 0.9 and an empty latest
    // all count as up to date.
    for (const auto c :
         {Case{"1.2.0", UpdateChecker::updateAvailableState, true},
          Case{"1.0.1", UpdateChecker::upToDate, false}, Case{"0.9", UpdateChecker::upToDate, false},
          Case{"", UpdateChecker::upToDate, false}})
    {
        UpdateChecker fresh;
        serve(description(c.latest));

        EXPECT_EQ(fresh.run(true), c.available) << c.latest;
        EXPECT_EQ(fresh.state.load(), c.state) << c.latest;
        EXPECT_EQ(fresh.isUpdateAvailable(), c.available) << c.latest;
        // The latest version is recorded only when it is newer; otherwise getInfo reports it
        // empty.
        EXPECT_EQ(fresh.getInfo().latest, c.available ? c.latest : "") << c.latest;
    }
}

TEST_F(UpdateCheckerRun, KeepsTheWholeRecordOfANewerVersion)
{
    serve(description("1.2.0", true));
    ASSERT_TRUE(checker.run(true));

    const auto info = checker.getInfo();
    EXPECT_EQ(info.latest, "1.2.0");
    EXPECT_EQ(info.released, "2026-12-01");
    EXPECT_EQ(info.downloadUrl, "https://example.invalid/solk.tar.gz");
    EXPECT_EQ(info.notes, juce::StringArray({"Faster meters", "Fixes"}));
    EXPECT_TRUE(info.critical);

    // The one request made was a GET of the description path.
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/solk.json");
}

TEST_F(UpdateCheckerRun, RefusedDescriptionsFailAndKeepThePreviousResult)
{
    serve(description("1.2.0"));
    // The accepted 1.2.0 is the previous result that every refused case must leave in place.
    ASSERT_TRUE(checker.run(true));

    const auto good = description("1.3.0");
    // A different 512-bit key signs a well-formed description, so only the trusted key tells it
    // apart.
    const TestSigningKey otherKey(512);
    struct Case
    {
        const char* what;
        juce::String text;
        int status;
    };
    const Case cases[] = {
        {"bad signature", withSignature(good, "1234abcd"), 200},
        {"wrong product", description("1.3.0", false, "solk"), 200},
        {"malformed json", good.dropLastCharacters(1), 200},
        {"missing signature",
         juce::JSON::toString(juce::JSON::parse(R"({"product":"SOLK","latest":"1.3.0"})")), 200},
        {"empty signature", withSignature(good, ""), 200},
        {"signature out of range", withSignature(good, outOfRangeSignature(good)), 200},
        {"wrong key", otherKey.signedText(R"({"product":"SOLK","latest":"1.3.0"})"), 200},
        {"not an object", "[]", 200},
        {"error status", good, 404},
        {"empty answer", "", 200},
    };

    for (const auto& c : cases)
    {
        serve(c.text, c.status);
        // run returns true here because the earlier update is still available, even though this
        // check failed.
        EXPECT_TRUE(checker.run(true)) << c.what;
        EXPECT_EQ(checker.state.load(), UpdateChecker::checkFailed) << c.what;
        EXPECT_TRUE(checker.isUpdateAvailable()) << c.what;
        EXPECT_EQ(checker.getInfo().latest, "1.2.0") << c.what;
    }
}

TEST_F(UpdateCheckerRun, TheRunningVersionClearsAnEarlierUpdate)
{
    serve(description("1.2.0"));
    ASSERT_TRUE(checker.run(true));

    serve(description("1.0.1"));
    // A valid description of the running version drops the stored update, notes included, rather
    // than keeping it like a failure does.
    EXPECT_FALSE(checker.run(true));
    EXPECT_EQ(checker.state.load(), UpdateChecker::upToDate);
    EXPECT_EQ(checker.getInfo().latest, "");
    EXPECT_TRUE(checker.getInfo().notes.isEmpty());
}

TEST_F(UpdateCheckerRun, OnlyTheProductKeyIsTrustedByDefault)
{
    // With the setting removed, the key falls back to productPublicKey, so descriptions signed by
    // the test key fail to verify.
    orbel::settings::get()->removeValue("updatePublicKey");
    EXPECT_EQ(updatePublicKey(), rsaKeyFromText(productPublicKey));
    ASSERT_TRUE(updatePublicKey().isValid());

    serve(description("1.2.0"));
    checker.run(true);
    EXPECT_EQ(checker.state.load(), UpdateChecker::checkFailed);
}

TEST_F(UpdateCheckerRun, AutomaticChecksKeepTo24Hours)
{
    // One hour is 3,600,000 ms; "just under a day" is 24 hours minus 60,000 ms, one minute short
    // of due.
    constexpr juce::int64 hour = 60 * 60 * 1000;
    struct Case
    {
        const char* what;
        juce::String lastCheck;
        bool force;
        bool requests;
    };
    const auto now = juce::Time::currentTimeMillis();
    const Case cases[] = {
        {"an hour ago", juce::String(now - hour), false, false},
        {"just under a day ago", juce::String(now - 24 * hour + 60000), false, false},
        {"in the future", juce::String(now + hour), false, false},
        {"a day and an hour ago", juce::String(now - 25 * hour), false, true},
        {"unreadable", "soon", false, true},
        {"an hour ago, forced", juce::String(now - hour), true, true},
    };
    serve(description("1.0.1"));

    // A time in the future counts as recent and an unreadable one as due; force skips the
    // throttle.
    for (const auto& c : cases)
    {
        UpdateChecker fresh;
        setSetting("lastUpdateCheck", c.lastCheck);
        const auto requestsBefore = requestCount();

        fresh.run(c.force);

        EXPECT_EQ(requestCount() - requestsBefore, c.requests ? 1u : 0u) << c.what;
        EXPECT_EQ(fresh.state.load(), c.requests ? UpdateChecker::upToDate : UpdateChecker::notChecked)
            << c.what;
        // A request stamps the time of the check; a skipped run leaves the setting exactly as it
        // was.
        if (c.requests)
            EXPECT_GE(setting("lastUpdateCheck").getLargeIntValue(), now) << c.what;
        else
            EXPECT_EQ(setting("lastUpdateCheck"), c.lastCheck) << c.what;
    }
}

TEST_F(UpdateCheckerRun, AFailedRequestStillCountsAsACheck)
{
    serve("", 500);
    checker.run(true);
    // A status 500 still stamps lastUpdateCheck, within the last minute, so failures are throttled
    // as well.
    EXPECT_GE(setting("lastUpdateCheck").getLargeIntValue(), juce::Time::currentTimeMillis() - 60000);
}

TEST_F(UpdateCheckerRun, ACriticalUpdateIsAnnouncedOncePerVersion)
{
    serve(description("1.2.0", true));
    checker.run(true);

    // The first call records criticalShown_1.2.0 in the settings and returns true; every later
    // call for that version returns false.
    EXPECT_TRUE(checker.shouldShowCriticalOnce());
    EXPECT_FALSE(checker.shouldShowCriticalOnce());
    EXPECT_TRUE(orbel::settings::get()->getBoolValue("criticalShown_1.2.0", false));

    UpdateChecker otherModule;
    // A second checker reads the same settings file, so it does not announce 1.2.0 again.
    otherModule.run(true);
    EXPECT_FALSE(otherModule.shouldShowCriticalOnce()) << "recorded in the settings file";

    serve(description("1.3.0", true));
    checker.run(true);
    EXPECT_TRUE(checker.shouldShowCriticalOnce()) << "a newer critical version is announced again";

    // A non-critical newer version is never announced.
    serve(description("1.4.0", false));
    checker.run(true);
    EXPECT_FALSE(checker.shouldShowCriticalOnce());
}

TEST_F(UpdateCheckerRun, TheAutomaticCheckStartsOncePerProcess)
{
    ChangeCounter changes(checker);
    serve(description("1.0.1"));

    checker.checkIfDue();
    ASSERT_TRUE(pumpUntil([&] { return changes.count > 0; }));
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_EQ(checker.state.load(), UpdateChecker::upToDate);

    // The check is due again, yet checkIfDue starts no second job and autoCheckStarted stays set.
    setSetting("lastUpdateCheck", "0");
    const auto* jobBefore = updateCheckSlot.get();
    checker.checkIfDue();
    EXPECT_EQ(updateCheckSlot.get(), jobBefore) << "no second job";
    EXPECT_TRUE(checker.autoCheckStarted.load());
}

TEST_F(UpdateCheckerRun, TheSettingTurnsTheAutomaticCheckOff)
{
    // Turning the check off writes "0" to checkForUpdates, and checkIfDue then starts no job.
    checker.setAutoCheckEnabled(false);
    EXPECT_FALSE(checker.isAutoCheckEnabled());
    EXPECT_EQ(setting("checkForUpdates"), "0");

    const auto* jobBefore = updateCheckSlot.get();
    checker.checkIfDue();
    EXPECT_EQ(updateCheckSlot.get(), jobBefore);
    EXPECT_FALSE(checker.autoCheckStarted.load());
}

TEST_F(UpdateCheckerRun, ThrottledAutomaticRunStillBroadcasts)
{
    ChangeCounter changes(checker);
    setSetting("lastUpdateCheck", juce::String(juce::Time::currentTimeMillis()));

    // Even when throttled, the automatic run broadcasts a change, so listeners waiting on it are
    // not left hanging, and the state stays notChecked.
    checker.checkIfDue();
    ASSERT_TRUE(pumpUntil([&] { return changes.count > 0; }));
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(checker.state.load(), UpdateChecker::notChecked);
}

TEST_F(UpdateCheckerRun, AManualRequestDuringARunningCheckGetsACheckOfItsOwn)
{
    serve(description("1.0.1"));
    juce::WaitableEvent firstFetchMayAnswer;
    std::atomic<int> fetches{0};
    // Only the first fetch blocks until it is released; later fetches go straight to the server.
    checker.fetch = [&](const juce::URL& url, const juce::String& body, int timeoutMs)
    {
        if (fetches++ == 0)
            firstFetchMayAnswer.wait(-1);
        return httpFetch(url, body, timeoutMs);
    };
    setSetting("lastUpdateCheck", "0");

    checker.checkIfDue();
    ASSERT_TRUE(pumpUntil([&] { return fetches.load() == 1; }));
    // The manual request gets a nonzero number that the running check has not yet answered.
    const auto request = checker.requestCheck();
    EXPECT_NE(request, 0u);
    EXPECT_LT(checker.answeredRequests(), request);

    serve(description("1.2.0"));
    firstFetchMayAnswer.signal();
    ASSERT_TRUE(pumpUntil([&] { return checker.answeredRequests() >= request; }));

    // Two fetches: the manual request was answered by a check of its own, not by the one already
    // running.
    EXPECT_EQ(fetches.load(), 2);
    EXPECT_EQ(checker.state.load(), UpdateChecker::updateAvailableState);
}

TEST_F(UpdateCheckerRun, DeeplyNestedAnswersFailTheCheckOnTheJobThread)
{
    serve(description("1.2.0"));
    ASSERT_TRUE(checker.run(true));

    // Each under the body cap; the deepest are beyond what the parser survives on a default 8 MiB stack.
    for (const auto& body : {juce::String::repeatedString("[", 50000),
                             juce::String::repeatedString("[", maximumResponseBytes - 1),
                             juce::String::repeatedString(R"({"a":)", 13000),
                             R"({"product":"SOLK","notes":)" + juce::String::repeatedString("[", 65000)})
    {
        // Keeps the body under the size cap, so the failure comes from the depth and not from the
        // length.
        ASSERT_LT(body.length(), maximumResponseBytes);
        serve(body);
        const auto requestsBefore = requestCount();

        const auto request = checker.requestCheck();
        ASSERT_NE(request, 0u);
        ASSERT_TRUE(pumpUntil([&] { return checker.answeredRequests() >= request; }));

        // Each body is fetched once; the failure then keeps the 1.2.0 result.
        EXPECT_EQ(requestCount(), requestsBefore + 1);
        EXPECT_EQ(checker.state.load(), UpdateChecker::checkFailed);
        EXPECT_TRUE(checker.isUpdateAvailable());
        EXPECT_EQ(checker.getInfo().latest, "1.2.0");
    }
}

TEST_F(UpdateCheckerRun, FailedChecksAreLoggedWithWhyButNeverTheBody)
{
    const auto good = description("1.3.0");
    struct Case
    {
        juce::String text;
        int status;
        const char* why;
    };
    const Case cases[] = {
        {"private answer text", 404, "status 404"},
        {"private answer text", 500, "status 500"},
        {"", 200, "empty answer"},
        {"private answer text", 200, "the answer is not a JSON object, or nests too deeply"},
        {juce::String::repeatedString("[", 50000), 200,
         "the answer is not a JSON object, or nests too deeply"},
        {withSignature(good, "1234abcd"), 200, "the signature does not verify"},
        {description("1.3.0", false, "solk"), 200, "the description names another product"},
    };

    for (const auto& c : cases)
    {
        serve(c.text, c.status);
        checker.run(true);

        juce::StringArray lines;
        lines.addLines(orbel::logFile().loadFileAsString());
        lines.removeEmptyStrings();
        ASSERT_FALSE(lines.isEmpty()) << c.why;
        // Drops the first 20 characters of the last line, so only the message after them is
        // compared.
        EXPECT_EQ(lines[lines.size() - 1].substring(20), juce::String("Update check failed: ") + c.why);
    }

    const auto linesBefore = orbel::logFile().loadFileAsString();
    serve(good);
    checker.run(true);
    // A successful check adds no line, and no body text from the failed cases reached the log.
    EXPECT_EQ(orbel::logFile().loadFileAsString(), linesBefore) << "an answered check logs nothing";
    EXPECT_FALSE(linesBefore.contains("private")) << "no body text in the log";

    {
        // The server closes when the block ends, so its port no longer accepts connections and the
        // check fails with "no connection".
        LoopbackHttpServer closed([](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply&) {});
        setSetting("updateUrl", "http://127.0.0.1:" + juce::String(closed.port()) + "/solk.json");
    }
    checker.run(true);
    const auto log = orbel::logFile().loadFileAsString();
    EXPECT_TRUE(log.endsWith("Update check failed: no connection\n")) << log.getLastCharacters(80);
}

TEST_F(UpdateCheckerRun, AStartWhileThePreviousJobLeavesReturnsAtOnceAndStillRuns)
{
    serve(description("1.2.0"));
    setSetting("lastUpdateCheck", "0");

    for (const bool automatic : {true, false})
    {
        UpdateChecker fresh;
        ChangeCounter changes(fresh);
        // Another job holds the slot, as a finished check does while its thread ends.
        juce::WaitableEvent leave;
        // The job holds the slot until leave is signalled, as the previous check's job does while
        // it ends.
        ASSERT_TRUE(runJob(updateCheckSlot, [&] { leave.wait(-1); }));
        const auto requestsBefore = requestCount();

        juce::uint64 request = 0;
        if (automatic)
            fresh.checkIfDue();
        else
            request = fresh.requestCheck();
        // Read right after the call returns, this shows the call did not wait for the slot.
        const bool slotStillHeld = isBusy(updateCheckSlot);
        leave.signal();

        EXPECT_TRUE(slotStillHeld) << automatic;
        EXPECT_TRUE(automatic || request != 0) << "the request was refused";
        ASSERT_TRUE(pumpUntil([&] { return changes.count > 0; })) << automatic;
        EXPECT_EQ(requestCount(), requestsBefore + 1) << automatic;
        EXPECT_EQ(fresh.state.load(), UpdateChecker::updateAvailableState) << automatic;
        // Makes the automatic check due again for the next round.
        setSetting("lastUpdateCheck", "0");
    }
}

TEST_F(UpdateCheckerRun, HostileAnswersFailTheCheckAndKeepThePreviousResult)
{
    serve(description("1.2.0"));
    ASSERT_TRUE(checker.run(true));

    const auto good = description("1.3.0").toStdString();
    // A signed null, which the signature cannot tell from a number the reader would take as not finite.
    const auto withNull =
        TestSigningKey::shared()
            .signedText(R"({"product":"SOLK","latest":"1.3.0","released":"2026-12-01","critical":null,)"
                        R"("download":{"linux":"https://example.invalid/solk.tar.gz"},"notes":["Fixes"]})")
            .toStdString();
    const juce::String notRead = "the answer is not a JSON object, or nests too deeply";
    const juce::String notSigned = "the signature does not verify";
    struct Case
    {
        const char* what;
        std::string body;
        juce::String why;
    };
    // Each case must fail; a 33-level body fails even with all its brackets closed.
    const Case cases[] = {
        {"a minus before a quote hides 65,000 openers from a string scan",
         R"([-",)" + repeated("[", 65000) + R"(-"])", notRead},
        {"the same trick inside a description",
         R"({"product":"SOLK","latest":-",)" + repeated("[", 65000) + R"(-"})", notRead},
        {"65,535 plain openers", repeated("[", 65535), notRead},
        {"13,000 nested objects", repeated(R"({"a":)", 13000), notRead},
        {"arrays and objects in turn", repeated(R"([{"a":)", 10000), notRead},
        {"a deep member after good ones", R"({"product":"SOLK","notes":)" + repeated("[", 65000), notRead},
        {"33 levels, each closed", repeated("[", 33) + repeated("]", 33), notRead},
        {"a signed description cut short", good.substr(0, good.size() / 2), notRead},
        {"a signed description with a comment", replaced(good, "{", "{/* x */"), notRead},
        {"a signed description twice", good + good, notRead},
        // The answer's bytes that are not UTF-8 read as U+FFFD, so the note is no longer the signed text.
        {"a broken UTF-8 sequence in a note", replaced(good, "Fixes", "Fi\xc3\x28xes"), notSigned},
        {"an encoded surrogate in a note", replaced(good, "Fixes", "Fi\xed\xa0\x80xes"), notSigned},
        {"a byte that never starts a character", replaced(good, "Fixes", "Fi\xffxes"), notSigned},
        {"a signed null as zero with an exponent past the double range", replaced(withNull, "null", "0e400"),
         notRead},
        {"a signed null as negative zero past the range", replaced(withNull, "null", "-0e400"), notRead},
        {"a signed null as a number past the largest double", replaced(withNull, "null", "1e309"), notRead},
        {"a signed null as a number past the most negative double", replaced(withNull, "null", "-1e309"),
         notRead},
        {"an oversize body", std::string(70000, ' ') + good, "answer over 65536 bytes"},
    };

    for (const auto& c : cases)
    {
        // serveBytes sends the bytes unchanged, so the invalid UTF-8 in the cases reaches the
        // checker as it is.
        serveBytes(c.body);
        const auto requestsBefore = requestCount();

        const auto request = checker.requestCheck();
        ASSERT_NE(request, 0u) << c.what;
        ASSERT_TRUE(pumpUntil([&] { return checker.answeredRequests() >= request; })) << c.what;

        EXPECT_EQ(requestCount(), requestsBefore + 1) << c.what;
        EXPECT_EQ(checker.state.load(), UpdateChecker::checkFailed) << c.what;
        EXPECT_TRUE(checker.isUpdateAvailable()) << c.what;
        EXPECT_EQ(checker.getInfo().latest, "1.2.0") << c.what;
        // Each case must also log its own reason as the last log line.
        EXPECT_EQ(lastLogLine(), "Update check failed: " + c.why) << c.what;
    }
}

} // namespace orbel::online
