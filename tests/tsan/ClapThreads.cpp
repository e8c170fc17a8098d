// The CLAP wrapper around the processor: the host's audio thread processes with parameter events in and a
// small output queue, while the host's main thread (the framework's message thread) changes parameters,
// which go through the wrapper's queue to the host, reads values and lets the plug-in's callbacks run. A
// learned MIDI controller adds changes that start on the audio thread and are applied on the main thread.
#include "ThreadRuns.h"

#include "clap/ClapTestHost.h"
#include "processor/ParameterIds.h"
#include "processor/SolkProcessor.h"
#include "wrappers/clap/ClapParameters.h"
#include "wrappers/clap/ClapPlugin.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
const char* const noFeatures[] = {nullptr};
const clapabi::PluginDescriptor descriptor{clapabi::version, "tsan", "tsan", "", "", "", "", "", "",
                                           noFeatures};
constexpr std::uint32_t kBlock = 64;
constexpr std::uint8_t kLearnedController = 74;

struct Traffic
{
    std::atomic<int> sentToHost{0};
};

void runAudio(solkclap::ClapPlugin& plugin, const std::atomic<bool>& running, Traffic& traffic)
{
    AudioBlock block(kBlock, 2, 2);
    const auto mix = solkclap::ParameterMap::stableId(marqen::ids::mix);
    for (int round = 0; running.load(); ++round)
    {
        for (std::uint32_t i = 0; i < kBlock; ++i)
            block.inputs[0][i] = block.inputs[1][i] = 0.5f * static_cast<float>((i + round) % 16) / 16.0f;
        EventList events;
        if (round % 4 == 0)
            events.paramValue(mix, static_cast<double>(round % 100));
        if (round % 4 == 2)
            events.midi(0xB0, kLearnedController, static_cast<std::uint8_t>(round % 128));
        EventSink sink;
        sink.capacity = round % 3 == 0 ? 1 : 64; // a full host queue keeps the rest for the next block
        const auto process = block.process(events.input(), sink.output());
        if (plugin.process(process) != clapabi::processContinue)
            return;
        traffic.sentToHost += static_cast<int>(sink.events.size());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void runMainThread(solkclap::ClapPlugin& plugin, SolkProcessor& processor, ClapTestHost& host, double seconds,
                   Traffic& traffic)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    const auto output = solkclap::ParameterMap::stableId(marqen::ids::output);
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        switch (round % 4)
        {
        case 0:
            processor.setListenMode(round % 8 == 0 ? marqen::ids::delta : marqen::ids::sclisten, true);
            break;
        case 1:
            processor.clearListenModes();
            break;
        case 2:
        {
            auto* parameter = processor.apvts.getParameter(marqen::ids::output);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(static_cast<float>(round % 10) / 10.0f);
            parameter->endChangeGesture();
            break;
        }
        default:
        {
            double value = 0.0;
            plugin.parameterValue(output, value);
            processor.apvts.getParameter(marqen::ids::os)
                ->setValueNotifyingHost(round % 8 == 3 ? 0.5f : 0.0f);
            break;
        }
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(4);
        if (host.callbackRequests > 0)
        {
            host.callbackRequests = 0;
            plugin.onMainThread();
        }
    }
}

// Through the plug-in record, so that the message loop the instance took at init is released before the
// framework shuts down.
struct DestroyedAsTheHostDoes
{
    void operator()(solkclap::ClapPlugin* plugin) const
    {
        const auto* record = plugin->clapPlugin();
        record->destroy(record);
    }
};
} // namespace

bool runClapThreads(double seconds)
{
    ClapTestHost host;
    auto owned = std::make_unique<SolkProcessor>();
    auto& processor = *owned;
    const std::unique_ptr<solkclap::ClapPlugin, DestroyedAsTheHostDoes> wrapper(
        new solkclap::ClapPlugin(descriptor, *host.record(), std::move(owned)));
    auto& plugin = *wrapper;
    if (!plugin.init() || !plugin.activate(48000.0, kBlock))
        return false;
    // The controller's values reach "ratio" on the main thread, and from there the host.
    processor.platform.midiLearn.startLearn(marqen::ids::ratio);

    Traffic traffic;
    std::atomic<bool> running{true};
    std::thread audio([&] { runAudio(plugin, running, traffic); });
    runMainThread(plugin, processor, host, seconds, traffic);
    running = false;
    audio.join();
    plugin.deactivate();

    std::printf("clap threads: %d changes sent to the host, %d flush requests\n", traffic.sentToHost.load(),
                host.flushRequests);
    return traffic.sentToHost.load() > 0 && host.flushRequests > 0;
}
