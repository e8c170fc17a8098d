#pragma once

// A test step that needs a state waits for it, turning the host's loop meanwhile, up to a bound that a busy
// machine does not reach; a wait that runs out says what it waited for. Plain C++: the CLAP and VST3 tests
// have no framework.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace waiting
{
// Runs the host's loop (or only lets time pass) for about that many milliseconds.
using Turn = std::function<void(int)>;

constexpr std::chrono::milliseconds defaultBound{20000};

// Turns the loop until the state is reached, looking again every `every` milliseconds.
inline testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& reached,
                                        const Turn& turn, std::chrono::milliseconds bound = defaultBound,
                                        int every = 50)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + bound;
    while (!reached())
    {
        if (std::chrono::steady_clock::now() >= giveUpAt)
            return testing::AssertionFailure()
                   << "waited " << bound.count() / 1000.0 << " s for " << what << ", in vain";
        turn(every);
    }
    return testing::AssertionSuccess();
}

// For tests whose host has no loop to turn: time only passes.
inline void sleepFor(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace waiting
