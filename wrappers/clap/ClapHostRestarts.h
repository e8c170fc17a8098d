#pragma once

#include "wrappers/clap/ClapAbi.h"

namespace solkclap
{
// Whether this host answers a request for a restart, and a latency change told to it, with a restart that
// costs the user's work. Qtractor 0.9.31 restarts the plug-in on either call: its reset of the parameters
// deletes their automation curves, it closes the editor, and it may leave the plug-in deactivated. Such a
// host is never asked for a restart; it reads the latency again when it next activates the plug-in.
bool restartLosesUsersWork(const clapabi::Host& host);
} // namespace solkclap
