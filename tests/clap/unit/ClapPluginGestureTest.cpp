// Part of solk_tests: the wrapper around a processor of the test's own, to see the changes the plug-in makes
// itself arrive at the host as gesture begin, value and gesture end.
#include "clap/ClapTestHost.h"
#include "processor/SolkProcessor.h"
#include "wrappers/clap/ClapPlugin.h"

#include <gtest/gtest.h>

namespace
{
const char* const noFeatures[] = {nullptr};
const clapabi::PluginDescriptor testDescriptor{clapabi::version, "test", "test", "", "", "", "", "", "",
                                               noFeatures};

struct WrappedProcessor : testing::Test
{
    void SetUp() override
    {
        auto owned = std::make_unique<SolkProcessor>();
        processor = owned.get();
        plugin = std::make_unique<solkclap::ClapPlugin>(testDescriptor, *host.record(), std::move(owned));
        ASSERT_TRUE(plugin->init());
    }

    // As the host destroys it, so that the message loop it took at init is released.
    void TearDown() override
    {
        if (plugin != nullptr)
        {
            const auto* record = plugin.release()->clapPlugin();
            record->destroy(record);
        }
    }

    clapabi::Id idOf(const char* parameterID) const { return solkclap::ParameterMap::stableId(parameterID); }

    std::vector<EventSink::Event> flushed()
    {
        EventSink sink;
        plugin->flush(nullptr, sink.output());
        return sink.events;
    }

    ClapTestHost host;
    SolkProcessor* processor = nullptr;
    std::unique_ptr<solkclap::ClapPlugin> plugin;
};

using E = EventSink::Event;
} // namespace

TEST_F(WrappedProcessor, OwnChangesReachTheHostAsGestures)
{
    const auto delta = idOf("delta"), sclisten = idOf("sclisten");
    processor->setListenMode("sclisten", true);
    EXPECT_GT(host.flushRequests, 0);
    EXPECT_EQ(flushed(), (std::vector<E>{{clapabi::eventParamGestureBegin, sclisten, 0.0},
                                         {clapabi::eventParamValue, sclisten, 1.0},
                                         {clapabi::eventParamGestureEnd, sclisten, 0.0}}));

    processor->setListenMode("delta", true);
    EXPECT_EQ(flushed(), (std::vector<E>{{clapabi::eventParamGestureBegin, sclisten, 0.0},
                                         {clapabi::eventParamValue, sclisten, 0.0},
                                         {clapabi::eventParamGestureEnd, sclisten, 0.0},
                                         {clapabi::eventParamGestureBegin, delta, 0.0},
                                         {clapabi::eventParamValue, delta, 1.0},
                                         {clapabi::eventParamGestureEnd, delta, 0.0}}));
    EXPECT_TRUE(flushed().empty());
}

TEST_F(WrappedProcessor, ProcessSendsQueuedChangesAndAppliesTheHostsWithoutEcho)
{
    ASSERT_TRUE(plugin->activate(48000.0, 64));
    auto* output = processor->apvts.getParameter("output");
    output->beginChangeGesture();
    output->setValueNotifyingHost(1.0f);
    output->endChangeGesture();

    AudioBlock block(64, 2, 2);
    EventList events;
    events.paramValue(idOf("mix"), 40.0);
    EventSink sink;
    const auto process = block.process(events.input(), sink.output());
    ASSERT_EQ(plugin->process(process), clapabi::processContinue);
    const auto outputId = idOf("output");
    EXPECT_EQ(sink.events, (std::vector<E>{{clapabi::eventParamGestureBegin, outputId, 0.0},
                                           {clapabi::eventParamValue, outputId, 12.0},
                                           {clapabi::eventParamGestureEnd, outputId, 0.0}}));
    EXPECT_FLOAT_EQ(processor->apvts.getRawParameterValue("mix")->load(), 40.0f);
    plugin->deactivate();
}

TEST_F(WrappedProcessor, AFullQueueDropsTheNewestAndRecovers)
{
    auto* punch = processor->apvts.getParameter("punch");
    for (int i = 0; i < 5000; ++i)
        punch->setValueNotifyingHost(static_cast<float>(i % 100) / 100.0f);
    const auto first = flushed();
    EXPECT_GT(first.size(), 500u);
    EXPECT_LT(first.size(), 5000u);
    punch->setValueNotifyingHost(0.25f);
    EXPECT_EQ(flushed(), (std::vector<E>{{clapabi::eventParamValue, idOf("punch"), 25.0}}));
}

TEST_F(WrappedProcessor, LearnedControlChangeReturnsToTheHostAsAGesture)
{
    ASSERT_TRUE(plugin->activate(48000.0, 64));
    processor->platform.midiLearn.startLearn("mix");
    AudioBlock block(64, 2, 2);
    EventList events;
    events.midi(0xB3, 21, 0, 5); // "mix" starts at 100 %
    EventSink duringProcess;
    const auto process = block.process(events.input(), duringProcess.output());
    ASSERT_EQ(plugin->process(process), clapabi::processContinue);

    // The state manager's timer applies the learned value on the message thread.
    std::vector<E> sent;
    for (int wait = 0; wait < 100 && sent.empty(); ++wait)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        sent = flushed();
    }
    const auto mix = idOf("mix");
    EXPECT_EQ(sent, (std::vector<E>{{clapabi::eventParamGestureBegin, mix, 0.0},
                                    {clapabi::eventParamValue, mix, 0.0},
                                    {clapabi::eventParamGestureEnd, mix, 0.0}}));
    EXPECT_EQ(processor->platform.midiLearn.ccForParameter("mix"), 21);
    plugin->deactivate();
}

TEST_F(WrappedProcessor, ChangesAfterProcessingOnTheMainThreadStillRequestAFlush)
{
    // Some hosts process on their main thread, for example while rendering offline.
    ASSERT_TRUE(plugin->activate(48000.0, 64));
    AudioBlock block(64, 2, 2);
    const auto process = block.process(nullptr, nullptr);
    ASSERT_EQ(plugin->process(process), clapabi::processContinue);
    plugin->deactivate();

    host.flushRequests = 0;
    processor->setListenMode("delta", true);
    EXPECT_GT(host.flushRequests, 0);
    EXPECT_EQ(flushed().size(), 3u);
}

TEST_F(WrappedProcessor, ChangesAHostQueueRefusesGoOutWithTheNextCall)
{
    processor->setListenMode("sclisten", true);
    EventSink full;
    full.capacity = 1;
    plugin->flush(nullptr, full.output());
    const auto sclisten = idOf("sclisten");
    EXPECT_EQ(full.events, (std::vector<E>{{clapabi::eventParamGestureBegin, sclisten, 0.0}}));
    EXPECT_EQ(flushed(), (std::vector<E>{{clapabi::eventParamValue, sclisten, 1.0},
                                         {clapabi::eventParamGestureEnd, sclisten, 0.0}}));
}
