/*
 * Serves the Linux run loops a test host hands to plug-in views. Each loop in the fixed pool of 8
 * collects descriptor handlers and timers while it is in use. The static pumps poll the
 * descriptors of every loop together, call the handlers of those that are ready, then fire the
 * timers that are due. take marks a free loop as used and letGo empties it again; a loop not in
 * use refuses new registrations. Handlers may unregister themselves or others while being served,
 * so each pass checks that an entry is still registered before calling it.
 */
#include "HostRunLoop.h"

#include "tests/support/WaitFor.h"

#include <algorithm>
#include <chrono>

#include <poll.h>

using namespace Steinberg;

std::array<HostRunLoop, 8> HostRunLoop::pool;

namespace
{
long long nowInMilliseconds()
{
    using namespace std::chrono;
    // A steady clock, so deadlines and timer due times do not move when the wall clock is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Removes the entries of that handler; true when there were any.
template <typename Entries, typename Handler, typename HandlerOf>
bool removeEntriesOf(Entries& entries, Handler* handler, HandlerOf handlerOf)
{
    const auto before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return handlerOf(entry) == handler; }),
                  entries.end());
    // Compares sizes, so removing several entries of the same handler still gives a single true.
    return entries.size() != before;
}
} // namespace

tresult PLUGIN_API HostRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A loop that was let go, or never taken, accepts no registrations.
    if (handler == nullptr || !used)
        return kInvalidArgument;
    descriptors.emplace_back(handler, fd);
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    return removeEntriesOf(descriptors, handler, [](const auto& entry) { return entry.first; })
               ? kResultTrue
               : kResultFalse;
}

tresult PLUGIN_API HostRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval milliseconds)
{
    // A zero interval is refused: its due time would never lie ahead, so it would fire on every
    // pump round.
    if (handler == nullptr || milliseconds == 0 || !used)
        return kInvalidArgument;
    // First due one interval after registration: registered at 1000 ms with 16 ms, it is due at
    // 1016.
    timers.push_back({handler, milliseconds, nowInMilliseconds() + static_cast<long long>(milliseconds)});
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    return removeEntriesOf(timers, handler, [](const auto& timer) { return timer.handler; }) ? kResultTrue
                                                                                             : kResultFalse;
}

tresult PLUGIN_API HostRunLoop::queryInterface(const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *object = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

void HostRunLoop::letGo()
{
    descriptors.clear();
    timers.clear();
    used = false;
}

HostRunLoop* HostRunLoop::take()
{
    // Searches in pool order, so the free loop lowest in memory is handed out first.
    for (auto& loop : pool)
        if (!loop.used)
        {
            loop.used = true;
            return &loop;
        }
    return nullptr;
}

void HostRunLoop::serveDueTimers(long long now)
{
    // A timer's handler may unregister timers: serve from a copy, and only those still registered.
    const auto due = timers;
    for (const auto& timer : due)
    {
        if (timer.due > now)
            continue;
        const auto stillThere = std::find_if(timers.begin(), timers.end(),
                                             [&](const Timer& t) { return t.handler == timer.handler; });
        if (stillThere == timers.end())
            continue;
        // The next due time counts from now, not from the missed one: due at 1016 with 16 ms but
        // served at 1030 gives 1046, with no catch-up firings. It is written before onTimer, which
        // may remove entries and leave stillThere dangling.
        stillThere->due = now + static_cast<long long>(timer.interval);
        timer.handler->onTimer();
    }
}

void HostRunLoop::pumpAll(int milliseconds)
{
    const auto end = nowInMilliseconds() + milliseconds;
    for (auto now = nowInMilliseconds(); now < end; now = nowInMilliseconds())
    {
        std::vector<pollfd> waiting;
        // owners[i] records the loop and entry behind waiting[i], so a ready descriptor is traced
        // back to its handler.
        std::vector<std::pair<HostRunLoop*, std::pair<Linux::IEventHandler*, int>>> owners;
        for (auto& loop : pool)
            for (const auto& entry : loop.descriptors)
            {
                waiting.push_back({entry.second, POLLIN, 0});
                owners.push_back({&loop, entry});
            }
        ::poll(waiting.data(), waiting.size(), 5);
        for (std::size_t i = 0; i < waiting.size(); ++i)
        {
            // Hang-up and error wake the handler too, so it sees a closed descriptor rather than
            // being left waiting.
            if ((waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            auto& [loop, entry] = owners[i];
            // A handler served earlier in this round may have unregistered this one.
            if (std::find(loop->descriptors.begin(), loop->descriptors.end(), entry) !=
                loop->descriptors.end())
                entry.first->onFDIsSet(entry.second);
        }
        // Timers are served after descriptors, each loop with a fresh clock reading.
        for (auto& loop : pool)
            loop.serveDueTimers(nowInMilliseconds());
    }
}

bool HostRunLoop::pumpUntilQuiet()
{
    const auto quiet = []
    {
        std::vector<pollfd> readable;
        for (auto& loop : pool)
            for (const auto& entry : loop.descriptors)
                readable.push_back({entry.second, POLLIN, 0});
        // With a zero timeout, poll reports only the descriptors readable right now; with no
        // descriptors at all it returns 0, which counts as quiet.
        return ::poll(readable.data(), readable.size(), 0) == 0;
    };
    return waiting::waitFor("the plug-in to have read every event sent to it", quiet, pumpAll,
                            waiting::defaultBound, 10);
}

bool HostRunLoop::pumpUntil(const std::function<bool()>& done)
{
    return waiting::waitFor("the state the test waits for", done, pumpAll, waiting::defaultBound, 25);
}
