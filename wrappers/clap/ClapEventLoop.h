#pragma once

#include <functional>

namespace solkclap
{

// The framework's message loop for the instances of this module: one loop on one thread per process. The
// first instance starts the framework on the host's main thread, which becomes the message thread; hosts that
// offer timers or file-descriptor callbacks then turn the loop through dispatchPending(). Only while no host
// turns it and an instance needs it does the loop run on a thread of the module's own; the host's main thread
// takes it back as soon as a host turns it again or the last instance that needed the thread goes.
namespace EventLoop
{
// What turns the loop for one instance.
enum class Driver
{
    none, // the instance was never attached
    host,
    ownThread,
};

void acquire();
// Call on the host's main thread, which may become the message thread.
void addDriver(Driver driver);
void release(Driver driver);

// Dispatches what is pending without blocking; does nothing off the message thread.
void dispatchPending();

// Runs fn on the message thread and waits for it.
void callOnMessageThread(const std::function<void()>& fn);
} // namespace EventLoop

} // namespace solkclap
