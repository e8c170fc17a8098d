#pragma once

#include "engine/Biquad.h"
#include "engine/ColourClipper.h"
#include "engine/ColourDcBlocker.h"
#include "engine/ColourShaper.h"

namespace solk
{

// The colour stage of one channel: clippers, shaper, DC blockers, emphasis shelves and the running values the
// core keeps for its drive.
struct ColourState
{
    static constexpr float kInputCeiling = 10.0f;
    static constexpr float kOutputCeiling = 6.0f;
    static constexpr double kGainBlockerHz = 1.0;
    static constexpr double kColourBlockerHz = 10.0;
    static constexpr float kShelfRangeDb = 4.0f;

    CubicClipper inputClipper{kInputCeiling, 0.0f};
    CubicClipper outputClipper{kOutputCeiling, 0.0f};
    AdaaTanhShaper shaper;
    DcBlocker gainDcBlocker;
    DcBlocker colourDcBlocker;
    Biquad preShelf;
    Biquad postShelf;
    float previousGrDb = 0.0f;
    float levelLowpass = 0.0f;
    float levelEnvelope = 0.0f;

    // Full update: the shaper starts from silence with the given drive and bias.
    void setShaper(float drive, float bias);
    // +-4 dB times the amount; the states are kept.
    void designShelves(float shelfAmount, double internalRate);
    void clearShelfStates();
    // Clippers, shaper and DC blockers forget their past; shelves and level values are kept.
    void clearHistories();
    // A new internal rate: DC-blocker corners and shelves redesigned, histories and shelf states cleared.
    void setRate(double internalRate, float shelfAmount);
    // Everything running back to silence.
    void reset();
};

} // namespace solk
