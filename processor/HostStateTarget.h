#pragma once

#include "processor/HostStateFormat.h"

namespace marqen
{

// A processor that tells whether it took a state the host handed back. A format whose host must hear the
// answer (CLAP's state load) reports exactly this one.
class HostStateTarget
{
  public:
    virtual ~HostStateTarget() = default;

    // Runs the bounded checks before anything parses the blob and applies it only when they pass; returns
    // why it was refused, or hoststate::Refusal::none when it was taken.
    virtual hoststate::Refusal restoreHostState(const void* data, int sizeInBytes) = 0;
};

} // namespace marqen
