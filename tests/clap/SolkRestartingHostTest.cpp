// A host that restarts the plug-in whenever it is asked for a restart or told that the latency changed, as
// Qtractor 0.9.31 does. Its restart resets the parameters, and with them the automation curves the session
// attached, so a session that loads (the state, then the first activation and some playback) must cost none.

#include "SolkInstance.h"

namespace
{
std::vector<std::uint8_t> stateWithOversampling(double factorIndex)
{
    SolkInstance saved;
    EXPECT_TRUE(saved.ok());
    saved.flushValue("Oversampling", factorIndex);
    return savedState(saved);
}

// One block of audio, then the host's loop turned for a moment, so that the processor's latency timer has its
// turns.
void playBlock(SolkInstance& solk, const EventList& events = {})
{
    AudioBlock block(256, 2, 0);
    EventSink sink;
    const auto process = block.process(events.input(), sink.output());
    EXPECT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
    solk.host.pump(10);
}

void play(SolkInstance& solk, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        playBlock(solk);
}
} // namespace

TEST(SolkClapRestartingHost, LoadsASessionWithoutARestart)
{
    const struct
    {
        double factorIndex;
        std::uint32_t samples;
    } sessions[] = {{0, 0}, {1, 5}, {2, 74}};
    for (const auto& session : sessions)
    {
        const auto state = stateWithOversampling(session.factorIndex);
        HostOffers offers;
        offers.restartsOnRequest = true;
        SolkInstance solk(offers);
        ASSERT_TRUE(solk.ok());
        ASSERT_TRUE(loadState(solk, state));
        ASSERT_TRUE(solk.host.activate(48000.0, 1, 256));
        solk.plugin->startProcessing(solk.plugin);
        play(solk, 20);

        const auto* latency = extensionOf<clapabi::PluginLatency>(solk.plugin, clapabi::extLatency);
        EXPECT_EQ(latency->get(solk.plugin), session.samples) << "oversampling " << session.factorIndex;
        EXPECT_EQ(solk.value("Oversampling"), session.factorIndex);
        EXPECT_EQ(solk.host.restarts, 0)
            << "oversampling " << session.factorIndex << ": " << solk.host.restartRequests
            << " restart requests, " << solk.host.latencyChanges << " latency changes";
        solk.plugin->stopProcessing(solk.plugin);
        solk.host.deactivate();
    }
}

// An oversampling change while playing: every host is asked for a restart, by the rules, except Qtractor,
// whose restart deletes the automation, closes the editor and may leave the plug-in inactive. Qtractor keeps
// playing on the latency it read at activation and reads the new one when it next activates the plug-in.
TEST(SolkClapRestartingHost, AnOversamplingChangeWhilePlayingRestartsEveryHostButQtractor)
{
    const struct
    {
        const char* hostName;
        bool askedToRestart;
    } hosts[] = {{"SOLK test host", true}, {"qtractorClapPlugin", false}};
    int blocksUntilAsked = 0;
    for (const auto& host : hosts)
    {
        HostOffers offers;
        offers.restartsOnRequest = true;
        offers.name = host.hostName;
        SolkInstance solk(offers);
        ASSERT_TRUE(solk.ok());
        const auto* latency = extensionOf<clapabi::PluginLatency>(solk.plugin, clapabi::extLatency);
        ASSERT_TRUE(solk.host.activate(48000.0, 1, 256));
        EXPECT_EQ(latency->get(solk.plugin), 5u);
        solk.plugin->startProcessing(solk.plugin);
        EventList toFourTimes;
        toFourTimes.paramValue(solk.info("Oversampling").id, 2);
        playBlock(solk, toFourTimes);
        if (host.askedToRestart)
        {
            int blocks = 0;
            EXPECT_TRUE(waiting::waitFor(
                "the plug-in to ask for a restart", [&] { return solk.host.restartRequests > 0; },
                [&](int)
                {
                    playBlock(solk);
                    ++blocks;
                },
                waiting::defaultBound, 10));
            blocksUntilAsked = blocks;
            play(solk, 1); // the host restarts on its loop
        }
        else // three times as long as the host before needed to be asked
            play(solk, std::max(40, 3 * blocksUntilAsked));

        EXPECT_EQ(solk.host.restartRequests > 0, host.askedToRestart) << host.hostName;
        EXPECT_EQ(solk.host.restarts > 0, host.askedToRestart) << host.hostName;
        EXPECT_TRUE(solk.host.pluginActive()) << host.hostName;
        if (!host.askedToRestart)
            EXPECT_EQ(latency->get(solk.plugin), 5u) << "the latency read at activation, while active";

        // The host's next activation reads the latency the processor took during playback.
        solk.plugin->stopProcessing(solk.plugin);
        solk.host.deactivate();
        ASSERT_TRUE(solk.host.activate(48000.0, 1, 256));
        EXPECT_EQ(latency->get(solk.plugin), 74u) << host.hostName;
        if (!host.askedToRestart)
            EXPECT_EQ(solk.host.latencyChanges + solk.host.restarts, 0) << host.hostName;
        solk.host.deactivate();
    }
}
