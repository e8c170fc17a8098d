/*
 * Configures and resets one channel's colour stage. setRate is the only call here that sets the
 * DC-blocker corners; the other calls keep them and only redesign, or clear, the parts they name.
 */
#include "engine/ColourState.h"

#include "engine/ColourShelf.h"

namespace solk
{

void ColourState::setShaper(float drive, float bias)
{
    // previousInput is zeroed before setup, so setup computes previousTanh as tanh(bias), the
    // value that matches silence.
    shaper.previousInput = 0.0f;
    shaper.setup(drive, bias);
}

void ColourState::designShelves(float shelfAmount, double internalRate)
{
    // An amount of 1 gives +4 dB before the shaper and -4 dB after it.
    const float gainDb = kShelfRangeDb * shelfAmount;
    designEmphasisShelf(preShelf, gainDb, internalRate);
    designEmphasisShelf(postShelf, -gainDb, internalRate);
}

void ColourState::clearShelfStates()
{
    preShelf.clearState();
    postShelf.clearState();
}

void ColourState::clearHistories()
{
    inputClipper.previous = 0.0f;
    outputClipper.previous = 0.0f;
    shaper.clearHistory();
    gainDcBlocker.clear();
    colourDcBlocker.clear();
}

void ColourState::setRate(double internalRate, float shelfAmount)
{
    // Both blockers get their poles from the new rate before their histories are cleared.
    gainDcBlocker.setCorner(kGainBlockerHz, internalRate);
    colourDcBlocker.setCorner(kColourBlockerHz, internalRate);
    clearHistories();
    designShelves(shelfAmount, internalRate);
    clearShelfStates();
}

void ColourState::reset()
{
    clearHistories();
    clearShelfStates();
    // Also zeroes the level values that clearHistories keeps.
    previousGrDb = 0.0f;
    levelLowpass = 0.0f;
    levelEnvelope = 0.0f;
}

} // namespace solk
