#pragma once

// The host's event loop as a host without a shared one has it: every plug-in view gets a run loop of its
// own, and a run loop that is let go stops serving whatever was registered on it, as its window and its
// instance go. Run loops live in a fixed pool so that the first one made always sits lowest in memory.

#include "pluginterfaces/gui/iplugview.h"

#include <array>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class HostRunLoop : public Steinberg::Linux::IRunLoop
{
  public:
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Drops every registration, as a host's run loop does when it goes with its instance.
    void letGo();
    bool inUse() const { return used; }
    std::size_t registeredDescriptors() const { return descriptors.size(); }

    // Serves the descriptors and timers of every run loop in use for about that long.
    static void pumpAll(int milliseconds);
    // Serves them until done, bounded as every wait of the tests; whether it came to that.
    static bool pumpUntil(const std::function<bool()>& done);
    // Serves them until no descriptor has anything left to read (the plug-in has handled every event sent
    // to it so far), bounded as every wait of the tests; whether it came to that.
    static bool pumpUntilQuiet();
    // A run loop from the pool that is not in use; null when all are.
    static HostRunLoop* take();

  private:
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        long long due;
    };

    void serveDueTimers(long long now);

    bool used = false;
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> descriptors;
    std::vector<Timer> timers;

    static std::array<HostRunLoop, 8> pool;
};
