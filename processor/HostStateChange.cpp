/*
 * Tells the host of a marked change to state besides the parameters; reading and clearing the mark
 * in one exchange turns several marks into one notice.
 */
#include "processor/HostStateChange.h"

namespace marqen
{

void HostStateChange::tellHostIfMarked(juce::AudioProcessor& processor)
{
    if (marked.exchange(false, std::memory_order_acq_rel))
        processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged(true));
}

} // namespace marqen
