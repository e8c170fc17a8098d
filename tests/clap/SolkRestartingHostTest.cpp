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

// Plays blocks while the host's loop turns for a while, so that the processor's latency timer has its turns.
void play(SolkInstance& solk, int blocks)
{
    AudioBlock block(256, 2, 0);
    for (int i = 0; i < blocks; ++i)
    {
        EventList events;
        EventSink sink;
        const auto process = block.process(events.input(), sink.output());
        EXPECT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
        solk.host.pump(10);
    }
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
