#pragma once

#include <functional>

namespace solkclap
{

// The framework's message loop for the instances of this module. The first instance starts the framework
// on the host's main thread, which becomes the message thread; hosts that offer timers or file-descriptor
// callbacks then turn the loop through dispatchPending(). For a host that offers neither, startOwnThread()
// runs the loop on a thread of the module's own.
namespace EventLoop
{
void acquire();
void release();

void startOwnThread();
bool runsOwnThread();

// Dispatches what is pending without blocking; does nothing off the message thread.
void dispatchPending();

// Runs fn on the message thread and waits for it.
void callOnMessageThread(const std::function<void()>& fn);
} // namespace EventLoop

} // namespace solkclap
