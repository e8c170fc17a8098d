#include "engine/OversamplingLatency.h"

namespace solk
{

int usedOversamplingFactor(int requested)
{
    return (requested == 1 || requested == 4) ? requested : 2;
}

int oversamplingLatency(int factor)
{
    switch (usedOversamplingFactor(factor))
    {
    case 1:
        return 0;
    case 4:
        return 74;
    default:
        return 5;
    }
}

} // namespace solk
