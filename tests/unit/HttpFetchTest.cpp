#include "services/HttpFetch.h"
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

LoopbackHttpServer::Handler answering(int status, std::string body)
{
    return [status, body](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
    { reply.answer(status, body); };
}

// Sends a body forever, slowly enough to stay under the size cap for long and fast enough that the
// transport's own low-speed rule never ends the request.
void endlessBody(const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
{
    if (!reply.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
        return;
    while (!reply.stopping() && reply.send(std::string(50, 'a')))
        juce::Thread::sleep(20);
}
} // namespace

TEST(HttpFetch, GetSendsOnlyTheUserAgent)
{
    LoopbackHttpServer server(answering(200, "hello"));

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
    for (const auto c : {Case{maximumResponseBytes, true}, Case{maximumResponseBytes + 1, true},
                         Case{maximumResponseBytes, false}, Case{maximumResponseBytes + 1, false}})
    {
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

    ASSERT_TRUE(
        runJob(slot, [&] { returnedEmpty = httpFetch(juce::URL(server.address()), {}, 60000).isEmpty(); }));
    while (server.requests().empty())
        juce::Thread::sleep(5);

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
    int port = 0;
    {
        LoopbackHttpServer closed(answering(200, "x"));
        port = closed.port();
    }
    EXPECT_EQ(httpFetch(juce::URL("http://127.0.0.1:" + juce::String(port) + "/"), {}, timeoutMs), "");
}

TEST(UserAgent, NamesProductVersionAndSystem)
{
    EXPECT_EQ(userAgent(), "SOLK/1.0.1 (" + juce::SystemStats::getOperatingSystemName() + ")");
}

} // namespace orbel::online
