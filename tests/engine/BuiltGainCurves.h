#pragma once

#include "engine/GainCurves.h"

#include <memory>

namespace solk
{

struct BuiltGainCurves
{
    GainCurveSet curves;
    ModeMakeupTable makeup{};
    BuiltGainCurves() { buildGainCurves(curves, makeup); }
};

// Built once for the whole test program.
inline const BuiltGainCurves& builtGainCurves()
{
    static const auto instance = std::make_unique<BuiltGainCurves>();
    return *instance;
}

} // namespace solk
