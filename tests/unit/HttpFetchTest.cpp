/*
 * Tests httpFetch against a LoopbackHttpServer whose handlers script each answer: plain bodies,
 * bodies without end, single redirects and chains of them. Each test starts a server, fetches from
 * its address with a deadline, then reads the requests the server recorded to check method,
 * target, headers and body. A body comes back only from a 200 answer within the size cap and the
 * deadline, and every refusal or failure comes back as an empty string. The address and redirect
 * rules are also tested directly through isAllowedFetchAddress, redirectTarget and
 * isAllowedRedirect.
 */
#include "services/HttpFetch.h"
#include "services/HttpRedirect.h"
#include "services/Job.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace orbel::online
{

namespace
{
// Generous for answers that must arrive, on a loaded machine too; short where the deadline is the point.
constexpr int timeoutMs = 5000;
constexpr int shortTimeoutMs = 1000;

// The status and body are captured by value, so the handler stays valid after the caller's strings
// are gone.
LoopbackHttpServer::Handler answering(int status, std::string body)
{
    return [status, body](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
    { reply.answer(status, body); };
}

// Sends a body forever, slowly enough to stay under the size cap for long and fast enough that the
// transport's own low-speed rule never ends the request.
void endlessBody(const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
{
    // The head has no Content-Length, so the client can only read the body as running until the
    // connection closes; a failed send means the client has gone.
    if (!reply.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
        return;
    // 50 bytes every 20 ms is about 2500 bytes a second; it stops once the server is stopping or a
    // send fails.
    while (!reply.stopping() && reply.send(std::string(50, 'a')))
        juce::Thread::sleep(20);
}
// The Location text goes out as given, even when it is empty or no valid address, so the client's
// own checks decide.
LoopbackHttpServer::Handler redirectingTo(int status, std::string location)
{
    return [status, location](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
    { reply.answer(status, "moved", "Location: " + location + "\r\n"); };
}

// "/hop/N" sends the client on to "/hop/N+1" until N reaches hops, which answers "arrived".
LoopbackHttpServer::Handler redirectChain(int hops, int delayMs = 0)
{
    // With hops 2, "/hop/0" and "/hop/1" redirect and "/hop/2" answers, so 3 requests in all; the
    // delay is slept before every answer, the last one included.
    return [hops, delayMs](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Reply& reply)
    {
        juce::Thread::sleep(delayMs);
        // The number is read from the text after "/hop/", so "/hop/3" gives 3.
        const auto n = std::atoi(request.target.substr(std::string("/hop/").size()).c_str());
        if (n >= hops)
            reply.answer(200, "arrived");
        else
            reply.answer(302, "", "Location: /hop/" + std::to_string(n + 1) + "\r\n");
    };
}
} // namespace

TEST(HttpFetch, GetSendsOnlyTheUserAgent)
{
    LoopbackHttpServer server(answering(200, "hello"));

    // An empty second argument makes the fetch a GET, as the recorded method shows.
    EXPECT_EQ(httpFetch(juce::URL(server.address("/update.json")), {}, timeoutMs), "hello");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/update.json");
    EXPECT_EQ(requests[0].header("User-Agent"), userAgent().toStdString());
    EXPECT_EQ(requests[0].header("Content-Type"), "");
    EXPECT_TRUE(requests[0].body.empty());
}

TEST(HttpFetch, PostSendsTheBodyAsJson)
{
    LoopbackHttpServer server(answering(200, "{}"));
    // The body holds a non-ASCII character as UTF-8, and the comparison below checks the bytes
    // arrive unchanged.
    const juce::String body = juce::String::fromUTF8(R"({"q":"caf\xc3\xa9"})");

    EXPECT_EQ(httpFetch(juce::URL(server.address()), body, timeoutMs), "{}");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("User-Agent"), userAgent().toStdString());
    EXPECT_EQ(requests[0].body, body.toStdString());
}

TEST(HttpFetch, OnlyStatus200GivesTheBody)
{
    // 201 and 204 are successes and still give nothing; the 301 carries no Location, so there is
    // nothing to follow. A new server is started for each status.
    for (const int status : {200, 201, 204, 301, 404, 500})
    {
        LoopbackHttpServer server(answering(status, "body"));
        EXPECT_EQ(httpFetch(juce::URL(server.address()), {}, timeoutMs), status == 200 ? "body" : "")
            << status;
    }
}

TEST(HttpFetch, BodiesOverTheCapAreRefused)
{
    struct Case
    {
        int bytes;
        bool withLength;
    };
    // The cap and one byte over it, each sent once with a length (answer) and once as raw bytes
    // read until close.
    for (const auto c : {Case{maximumResponseBytes, true}, Case{maximumResponseBytes + 1, true},
                         Case{maximumResponseBytes, false}, Case{maximumResponseBytes + 1, false}})
    {
        // Declared before the server, so the handler's reference to it outlives the server that
        // calls it.
        const std::string body((size_t)c.bytes, 'x');
        LoopbackHttpServer server(
            [&](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
            {
                if (c.withLength)
                    reply.answer(200, body);
                else
                    reply.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
            });

        const auto text = httpFetch(juce::URL(server.address()), {}, timeoutMs);
        // One byte over the cap gives an empty result, not a body cut down to the cap.
        EXPECT_EQ(text.length(), c.bytes <= maximumResponseBytes ? c.bytes : 0)
            << c.bytes << (c.withLength ? " with length" : " until close");
    }
}

TEST(HttpFetch, AnAnswerThatNeverEndsStopsAtTheDeadline)
{
    LoopbackHttpServer server(endlessBody);
    EXPECT_EQ(httpFetch(juce::URL(server.address()), {}, shortTimeoutMs), "");
}

TEST(HttpFetch, AJobAskedToExitEndsItsFetch)
{
    LoopbackHttpServer server(endlessBody);
    std::atomic<bool> returnedEmpty{false};
    std::unique_ptr<Job> slot;

    // The 60 s deadline is far beyond the test's length, so only the job's request to exit can end
    // this fetch in time.
    ASSERT_TRUE(
        runJob(slot, [&] { returnedEmpty = httpFetch(juce::URL(server.address()), {}, 60000).isEmpty(); }));
    // Waits until the request has reached the server, so the fetch is in flight when the job is
    // stopped.
    while (server.requests().empty())
        juce::Thread::sleep(5);

    // -1 waits with no limit; by the time it returns, the fetch has returned and stored its
    // result.
    slot->stopAndWait(-1);
    EXPECT_TRUE(returnedEmpty);
}

TEST(HttpFetch, RefusesAddressesOutsideThePolicy)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://updates.example.invalid/solk.json", true},
        {"HTTPS://updates.example.invalid/solk.json", true},
        {"http://127.0.0.1:8080/u.json", true},
        {"http://127.9.8.7/u.json", true},
        {"http://localhost:8080/u.json", true},
        {"http://[::1]:8080/u.json", true},
        {"http://updates.example.invalid/solk.json", false},
        {"http://127.0.0.1.example.invalid/u.json", false},
        {"http://128.0.0.1/u.json", false},
        {"http://127.0.0.1@example.invalid/u.json", false},
        {"https://user@example.invalid/u.json", false},
        {"ftp://127.0.0.1/u.json", false},
        {"file:///etc/passwd", false},
        {"", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(isAllowedFetchAddress(juce::URL(c.address)), c.allowed) << c.address;
}

TEST(HttpFetch, NoServerGivesAnEmptyAnswer)
{
    // The server lives only in this block, so the fetch is sent to a port that no longer has this
    // server behind it.
    int port = 0;
    {
        LoopbackHttpServer closed(answering(200, "x"));
        port = closed.port();
    }
    EXPECT_EQ(httpFetch(juce::URL("http://127.0.0.1:" + juce::String(port) + "/"), {}, timeoutMs), "");
}

TEST(HttpFetch, RedirectsOutsideTheAddressPolicyAreNotFollowed)
{
    LoopbackHttpServer elsewhere(answering(200, "elsewhere"));
    const auto port = std::to_string(elsewhere.port());

    // User info on a loopback address, a loopback address used as user info, a file address and an
    // empty Location: each must end the fetch after its first request, and the other server is
    // never reached.
    for (const auto& location :
         {"http://user@127.0.0.1:" + port + "/", "http://127.0.0.1@127.0.0.1:" + port + "/",
          std::string("file:///etc/hostname"), std::string("")})
    {
        LoopbackHttpServer server(redirectingTo(302, location));
        EXPECT_EQ(httpFetch(juce::URL(server.address()), {}, timeoutMs), "") << location;
        EXPECT_EQ(server.requests().size(), 1u) << location;
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(HttpFetch, FollowsAtMostFiveRedirects)
{
    for (int hops = 0; hops <= maximumRedirects + 1; ++hops)
    {
        LoopbackHttpServer server(redirectChain(hops));
        const bool arrives = hops <= maximumRedirects;

        EXPECT_EQ(httpFetch(juce::URL(server.address("/hop/0")), {}, timeoutMs), arrives ? "arrived" : "")
            << hops;
        // With maximumRedirects M, a chain of M hops takes M + 1 requests and arrives; a chain of
        // M + 1 hops stops after M + 1 requests without making the last one and gives an empty
        // result.
        EXPECT_EQ(server.requests().size(), (size_t)juce::jmin(hops + 1, maximumRedirects + 1)) << hops;
    }
}

TEST(HttpFetch, ARedirectKeepsThePostOnlyFor307And308)
{
    LoopbackHttpServer target(answering(200, "there"));
    const auto location = target.address("/next?x=1").toStdString();

    for (const int status : {301, 302, 303, 307, 308})
    {
        LoopbackHttpServer server(redirectingTo(status, location));
        EXPECT_EQ(httpFetch(juce::URL(server.address()), R"({"q":1})", timeoutMs), "there") << status;
    }

    const auto requests = target.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        // The target records requests in the order of the status loop, so indexes 3 and 4 are the
        // 307 and the 308, the only ones that keep the method and body.
        const bool keeps = i >= 3;
        EXPECT_EQ(requests[i].target, "/next?x=1");
        EXPECT_EQ(requests[i].method, keeps ? "POST" : "GET") << i;
        EXPECT_EQ(requests[i].body, keeps ? R"({"q":1})" : "") << i;
        EXPECT_EQ(requests[i].header("User-Agent"), userAgent().toStdString()) << i;
    }
}

TEST(HttpFetch, AllHopsShareOneDeadline)
{
    // Each hop alone is well inside the deadline; together they are not.
    LoopbackHttpServer server(redirectChain(4, shortTimeoutMs / 2));
    // Requests /hop/0 to /hop/4 each wait 500 ms, so 2500 ms in all against a 1000 ms deadline for
    // the whole chain.
    EXPECT_EQ(httpFetch(juce::URL(server.address("/hop/0")), {}, shortTimeoutMs), "");
}

TEST(HttpRedirect, TargetsResolveAgainstTheAnsweringAddressAndMeetThePolicy)
{
    struct Case
    {
        const char* from;
        const char* location;
        const char* target;
        bool allowed;
    };
    // Resolution: a scheme-relative Location takes the old scheme, an absolute path drops the old
    // query, a relative name replaces the last path segment and keeps the port, a query alone
    // keeps the path, fragments are dropped, and a Location that will not parse or is empty gives
    // an empty address. Policy: https never falls back to http, loopback http may move to https or
    // other loopback http, and user info and other schemes are refused.
    const Case cases[] = {
        {"https://a.example.invalid/u/solk.json", "http://a.example.invalid/u/solk.json",
         "http://a.example.invalid/u/solk.json", false},
        {"https://a.example.invalid/u/solk.json", "//b.example.invalid/x", "https://b.example.invalid/x",
         true},
        {"https://a.example.invalid/u/solk.json", "http://127.0.0.1:8080/u/solk.json",
         "http://127.0.0.1:8080/u/solk.json", false},
        {"http://127.0.0.1:8080/u/solk.json", "http://localhost:8081/v.json", "http://localhost:8081/v.json",
         true},
        {"http://127.0.0.1:8080/u/solk.json", "https://b.example.invalid/x", "https://b.example.invalid/x",
         true},
        {"http://127.0.0.1:8080/u/solk.json", "//b.example.invalid/x", "http://b.example.invalid/x", false},
        {"https://a.example.invalid/u/solk.json", "https://b.example.invalid/v.json#top",
         "https://b.example.invalid/v.json", true},
        {"https://a.example.invalid/u/solk.json?v=1", "/v2/solk.json",
         "https://a.example.invalid/v2/solk.json", true},
        {"https://a.example.invalid:444/u/solk.json", "next.json",
         "https://a.example.invalid:444/u/next.json", true},
        {"https://a.example.invalid", "next.json", "https://a.example.invalid/next.json", true},
        {"https://a.example.invalid/u/solk.json?v=1", "?v=2", "https://a.example.invalid/u/solk.json?v=2",
         true},
        {"https://a.example.invalid/u/solk.json", "https://user@b.example.invalid/",
         "https://user@b.example.invalid/", false},
        {"https://a.example.invalid/u/solk.json", "ftp://b.example.invalid/x", "ftp://b.example.invalid/x",
         false},
        {"https://a.example.invalid/u/solk.json", "/a b", "", false},
        {"https://a.example.invalid/u/solk.json", "", "", false},
    };

    for (const auto& c : cases)
    {
        const auto target = redirectTarget(juce::URL(c.from), c.location);
        EXPECT_EQ(target.toString(true), c.target) << c.from << " -> " << c.location;
        EXPECT_EQ(isAllowedRedirect(juce::URL(c.from), target), c.allowed) << c.from << " -> " << c.location;
    }
}

TEST(UserAgent, NamesProductVersionAndSystem)
{
    EXPECT_EQ(userAgent(), "SOLK/1.0.1 (" + juce::SystemStats::getOperatingSystemName() + ")");
}

} // namespace orbel::online
