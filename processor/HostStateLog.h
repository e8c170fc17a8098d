#pragma once

#include "processor/HostStateFormat.h"

namespace marqen
{

// Writes "Refused a host state of N bytes: <reason>" to the log. The line is written on the message thread:
// from another thread it is posted there, and dropped when no message loop runs.
void logRefusedHostState(hoststate::Refusal refusal, int sizeInBytes);

} // namespace marqen
