#pragma once

#include <sys/types.h>

#include <functional>

namespace orbel::desktop
{
// Waits for a spawned child on one background thread shared by all children, so that the child never
// stays a zombie and the message thread never blocks. onExit is called once on the message thread: true
// when the child exited with status 0, false when it failed, was killed or its status was lost.
void reapLater(pid_t child, std::function<void(bool exitedWithZero)> onExit);

// Calls onDone(value) on the message thread, when onDone is set.
void reportLater(const std::function<void(bool)>& onDone, bool value);
} // namespace orbel::desktop
