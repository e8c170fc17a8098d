#include "SolkInstance.h"
#include "tests/support/WaitFor.h"

TEST(SolkClapLatency, FollowsTheOversamplingFactorAtActivation)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* latency = extensionOf<clapabi::PluginLatency>(solk.plugin, clapabi::extLatency);
    ASSERT_NE(latency, nullptr);
    const struct
    {
        double factorIndex;
        std::uint32_t samples;
    } cases[] = {{0, 0}, {1, 5}, {2, 74}, {2, 74}, {1, 5}};
    std::uint32_t previous = 0;
    for (const auto& c : cases)
    {
        solk.flushValue("Oversampling", c.factorIndex);
        const int changesBefore = solk.host.latencyChanges;
        ASSERT_TRUE(solk.plugin->activate(solk.plugin, 48000.0, 1, 256));
        EXPECT_EQ(latency->get(solk.plugin), c.samples) << c.factorIndex;
        EXPECT_EQ(solk.host.latencyChanges - changesBefore, c.samples != previous ? 1 : 0) << c.factorIndex;
        previous = c.samples;
        solk.plugin->deactivate(solk.plugin);
    }
    EXPECT_EQ(solk.host.restartRequests, 0);
}

// A change of factor during playback: the engine switches behind its fade, the processor's timer reports
// the latency and the plug-in asks the host for a restart, whether the host turns the message loop through
// timers, through file descriptors alone, or the plug-in runs it itself.
TEST(SolkClapLatency, ChangeDuringPlaybackRequestsARestart)
{
    const struct
    {
        bool timers, fds;
    } hosts[] = {{true, true}, {false, true}, {false, false}};
    for (const auto& offered : hosts)
    {
        HostOffers offers;
        offers.timers = offered.timers;
        offers.fds = offered.fds;
        const bool hostRunLoop = offered.timers || offered.fds;
        SolkInstance solk(offers);
        ASSERT_TRUE(solk.ok());
        solk.flushValue("Oversampling", 0);
        ASSERT_TRUE(solk.plugin->activate(solk.plugin, 48000.0, 1, 256));
        solk.plugin->startProcessing(solk.plugin);
        AudioBlock block(256, 2, 2);
        int blocks = 0;
        // A block of audio, then the host's loop turned, if it has one, until the plug-in asks for a restart.
        const auto processedUntilRestartAsked = [&]
        {
            EventList events;
            if (blocks++ == 0)
                events.paramValue(solk.info("Oversampling").id, 2);
            EventSink sink;
            const auto process = block.process(events.input(), sink.output());
            EXPECT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
            return solk.host.restartRequests > 0;
        };
        const auto turn = [&](int ms) { hostRunLoop ? solk.host.pump(ms) : waiting::sleepFor(ms); };
        EXPECT_TRUE(waiting::waitFor("the plug-in to ask for a restart", processedUntilRestartAsked, turn,
                                     waiting::defaultBound, 5));
        EXPECT_EQ(solk.host.restartRequests, 1) << "timers " << offered.timers << ", fds " << offered.fds;
        EXPECT_EQ(solk.host.fds.empty(), !offered.fds);
        // Until the host restarts the plug-in it hears the latency fixed at activation.
        const auto* latency = extensionOf<clapabi::PluginLatency>(solk.plugin, clapabi::extLatency);
        EXPECT_EQ(latency->get(solk.plugin), 0u) << "timers " << offered.timers << ", fds " << offered.fds;
        if (hostRunLoop)
            solk.host.pump(50);
        EXPECT_EQ(latency->get(solk.plugin), 0u);

        // The host restarts the plug-in, hears of the new latency while it activates and reads it.
        solk.plugin->stopProcessing(solk.plugin);
        solk.plugin->deactivate(solk.plugin);
        const int changesBefore = solk.host.latencyChanges;
        ASSERT_TRUE(solk.plugin->activate(solk.plugin, 48000.0, 1, 256));
        EXPECT_EQ(solk.host.latencyChanges - changesBefore, 1);
        EXPECT_EQ(latency->get(solk.plugin), 74u);
        solk.plugin->deactivate(solk.plugin);
    }
}
