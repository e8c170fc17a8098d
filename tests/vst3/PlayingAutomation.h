#pragma once

// The host's audio thread while the transport runs: block after block of the plug-in's processing, each with
// the next value of an automation lane on one parameter (or with no changes at all), until stopped.

#include "BlockParameterChanges.h"
#include "HostedVst3.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

class PlayingAutomation
{
  public:
    // The lane's values: a ramp over the middle of the parameter's range, a step per block.
    static double laneValue(int block) { return 0.2 + 0.6 * static_cast<double>(block % 50) / 50.0; }

    PlayingAutomation(HostedVst3& instance, std::optional<Steinberg::Vst::ParamID> lane)
        : thread([this, &instance, lane] { play(instance, lane); })
    {
    }
    ~PlayingAutomation() { stop(); }
    PlayingAutomation(const PlayingAutomation&) = delete;
    PlayingAutomation& operator=(const PlayingAutomation&) = delete;

    int blocksPlayed() const { return blocks.load(); }
    bool failed() const { return refused.load(); }

    void stop()
    {
        running.store(false);
        if (thread.joinable())
            thread.join();
    }

  private:
    void play(HostedVst3& instance, std::optional<Steinberg::Vst::ParamID> lane)
    {
        BlockParameterChanges changes;
        while (running.load())
        {
            const int block = blocks.load();
            if (lane.has_value())
                changes.set(*lane, laneValue(block));
            if (!instance.processBlock(&changes))
                refused.store(true);
            blocks.store(block + 1);
            // About the length of a block of 256 samples at 48 kHz.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> refused{false};
    std::thread thread;
};
