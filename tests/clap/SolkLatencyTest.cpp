#include "SolkInstance.h"

#include <chrono>
#include <thread>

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
        for (int b = 0; b < 200 && solk.host.restartRequests == 0; ++b)
        {
            EventList events;
            if (b == 0)
                events.paramValue(solk.info("Oversampling").id, 2);
            EventSink sink;
            const auto process = block.process(events.input(), sink.output());
            ASSERT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
            if (hostRunLoop)
                solk.host.pump(5);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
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
