#pragma once

#include <sys/types.h>

#include <functional>

namespace orbel::desktop
{
// Waits for a spawned child on one background thread shared by all children, so that the child never
// stays a zombie and the message thread never blocks. onExit is called once on the message thread: true
// when the child exited with status 0, or when the host took its status before us (then nothing says it
// failed); false when it exited with another status or was killed.
void reapLater(pid_t child, std::function<void(bool exitedWithZero)> onExit);

// Calls onDone(value) on the message thread, when onDone is set.
void reportLater(const std::function<void(bool)>& onDone, bool value);
} // namespace orbel::desktop
