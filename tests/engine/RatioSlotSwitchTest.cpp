/*
 * Tests switchRatioMode and updateBallistics on a copy of the engine's ratio-slot members.
 * switchRatioMode makes the other of two slots active. It seeds that slot's detector states from
 * what is heard, shifted by the change in make-up gain, and restarts the crossfade.
 * updateBallistics recomputes coefficients only for slots that can be heard. SlotBank passes its
 * members by reference, so each call changes the bank in place.
 */
#include "engine/RatioSlotSwitch.h"
#include "tests/engine/BuiltGainCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace solk
{

namespace
{

// The engine's ratio-slot members, settled on one mode.
struct SlotBank
{
    // slotEnvelopes is indexed by slot, then by channel; activeSlot picks the slot being faded in,
    // and slotFade 1 means no crossfade is running.
    RatioSlot slots[2];
    DetectorState slotEnvelopes[2][2];
    int32_t activeSlot = 0;
    float slotFade = 1.0f;
    float makeupFromDb = 0.0f;
    float makeupToDb = 0.0f;

    // Make-up gain starts equal at both ends, so no make-up fade is pending before the first
    // switch.
    explicit SlotBank(int32_t mode)
    {
        slots[0].mode = mode;
        slots[0].preset = detectorPreset(mode);
        makeupFromDb = makeupToDb = makeup(mode);
    }

    // An unknown mode reads as mode 1's make-up, as the last switch case shows.
    static float makeup(int32_t mode) { return modeMakeupFor(builtGainCurves().makeup, mode); }

    void switchTo(int32_t mode)
    {
        switchRatioMode(mode, slots, slotEnvelopes, activeSlot, slotFade, makeupFromDb, makeupToDb,
                        builtGainCurves().makeup);
    }

    // A settled detector state of the active slot with this gain reduction on both channels.
    void holdReduction(float grDb)
    {
        // Only the active slot is set; slowEnvelope gets half the reduction so the test can tell
        // its shift apart from the envelope's.
        for (DetectorState& st : slotEnvelopes[activeSlot])
        {
            st.meanSquare = 0.3f;
            st.activity = 0.6f;
            st.envelope = st.output = grDb;
            st.slowEnvelope = 0.5f * grDb;
        }
    }
};

} // namespace

TEST(RatioSwitch, SeedsTheNewSlotShiftedByTheMakeupChange)
{
    struct Case
    {
        int32_t from, to;
        float grDb;
        float shareOfMakeupChange; // (2 - d) d with d = min(gr / 3, 1)
    };
    const Case cases[] = {
        {1, 2, 6.0f, 1.0f},                                 // 3 dB and more: the full change
        {1, 2, 0.0f, 0.0f},                                 // no reduction: starts at 0
        {1, 0, 1.5f, 0.75f},                                // below 3 dB the shift fades out quadratically
        {2, 0, 0.2f, (2.0f - 0.2f / 3.0f) * (0.2f / 3.0f)}, // shifted below 0: clamped
        {4, 3, 12.0f, 1.0f},
        {1, 7, 6.0f, 1.0f}, // an unknown mode reads as mode 1's make-up
    };
    for (const Case& e : cases)
    {
        SCOPED_TRACE(::testing::Message() << e.from << " -> " << e.to << " at " << e.grDb << " dB");
        SlotBank bank(e.from);
        bank.holdReduction(e.grDb);
        const float change = SlotBank::makeup(e.to) - SlotBank::makeup(e.from);
        // Expected seed value. For example, going from mode 1 to mode 0 at 1.5 dB gives d = 0.5
        // and a share of (2 - 0.5) * 0.5 = 0.75, so w = 1.5 + 0.75 * (makeup(0) - makeup(1)); the
        // seed is w clamped at 0.
        const float w = e.grDb + e.shareOfMakeupChange * change;

        bank.switchTo(e.to);

        // The switch always goes to the other slot, here from 0 to 1, and restarts the crossfade
        // at 0.
        EXPECT_EQ(bank.activeSlot, 1);
        EXPECT_EQ(bank.slotFade, 0.0f);
        EXPECT_EQ(bank.makeupFromDb, SlotBank::makeup(e.from));
        EXPECT_EQ(bank.makeupToDb, SlotBank::makeup(e.to));
        EXPECT_EQ(bank.slots[1].mode, e.to);
        EXPECT_EQ(bank.slots[1].preset.holdRatio, detectorPreset(e.to).holdRatio);
        for (int c = 0; c < 2; ++c)
        {
            const DetectorState& seeded = bank.slotEnvelopes[1][c];
            const float expected = std::max(w, 0.0f);
            EXPECT_NEAR(seeded.envelope, expected, 1e-5f);
            // The average, fastAverage, slowAverage and output all start equal to the seeded
            // envelope, while meanSquare and activity carry over unchanged.
            EXPECT_EQ(seeded.average, seeded.envelope);
            EXPECT_EQ(seeded.fastAverage, seeded.envelope);
            EXPECT_EQ(seeded.slowAverage, seeded.envelope);
            EXPECT_EQ(seeded.output, seeded.envelope);
            // slowEnvelope is moved by the same amount as the envelope, w - grDb, and is also
            // clamped at 0.
            EXPECT_NEAR(seeded.slowEnvelope, std::max(w - e.grDb + 0.5f * e.grDb, 0.0f), 1e-5f);
            EXPECT_EQ(seeded.meanSquare, 0.3f);
            EXPECT_EQ(seeded.activity, 0.6f);
            if (e.grDb >= 3.0f) // what is heard at the switch does not change
                EXPECT_NEAR(seeded.output - bank.makeupToDb, e.grDb - bank.makeupFromDb, 1e-5f);
        }
        EXPECT_EQ(bank.slotEnvelopes[0][0].output, e.grDb); // the slot being left keeps running
    }
}

// Switching in mid-fade seeds from the mix that is heard at that moment. With the fade at 0.4, the
// heard reduction is 5 + (8 - 5) * 0.4 = 6.2. The new make-up start is interpolated the same way.
// The switch goes back to slot 0.
TEST(RatioSwitch, SwitchingBackDuringTheCrossfadeSeedsFromWhatIsHeard)
{
    SlotBank bank(1);
    bank.holdReduction(6.0f);
    bank.switchTo(2);
    // Sets the crossfade partway by hand, as if samples had been processed since the first switch.
    bank.slotFade = 0.4f;
    bank.slotEnvelopes[0][0].output = 5.0f; // the slot being left, channel 0
    bank.slotEnvelopes[1][0].output = 8.0f; // the new slot
    bank.slotEnvelopes[1][0].meanSquare = 0.9f;

    bank.switchTo(4);

    const float heard = 5.0f + (8.0f - 5.0f) * 0.4f;
    const float heardMakeup = SlotBank::makeup(1) + (SlotBank::makeup(2) - SlotBank::makeup(1)) * 0.4f;
    EXPECT_EQ(bank.activeSlot, 0);
    EXPECT_EQ(bank.slotFade, 0.0f);
    EXPECT_EQ(bank.slots[0].mode, 4);
    EXPECT_FLOAT_EQ(bank.makeupFromDb, heardMakeup);
    EXPECT_EQ(bank.makeupToDb, SlotBank::makeup(4));
    const DetectorState& seeded = bank.slotEnvelopes[0][0];
    EXPECT_NEAR(seeded.output, heard + (SlotBank::makeup(4) - heardMakeup), 1e-5f);
    // meanSquare comes from the slot that was active at the switch (0.9), not from the 0.3 slot 0
    // already held.
    EXPECT_EQ(seeded.meanSquare, 0.9f); // copied from the slot that was active
}

TEST(UpdateBallistics, ActiveSlotOnlyUnlessCrossfading)
{
    const float logAttack = std::log(10.0f), logRelease = std::log(300.0f);
    struct Case
    {
        int32_t activeSlot;
        float slotFade;
        bool first, second;
    };
    // When settled, only the active slot is updated; while fading (0.5), both slots are updated.
    for (const Case e : {Case{0, 1.0f, true, false}, Case{1, 1.0f, false, true}, Case{1, 0.5f, true, true}})
    {
        RatioSlot slots[2];
        slots[0].preset = detectorPreset(4);
        slots[1].preset = detectorPreset(1);
        // -1 marks slots left untouched; presets 4 and 1 give different coefficients, so each
        // slot's update can be told apart.
        slots[0].ballistics.attack = slots[1].ballistics.attack = -1.0f;
        // Times are passed as natural logs; the expected values convert them back with exp before
        // calling computeBallistics.
        updateBallistics(slots, e.activeSlot, e.slotFade, logAttack, logRelease, 96000.0);
        const float attack = std::exp(logAttack);
        const float release = std::exp(logRelease);
        const float expected0 = computeBallistics(slots[0].preset, attack, release, 96000.0).attack;
        const float expected1 = computeBallistics(slots[1].preset, attack, release, 96000.0).attack;
        EXPECT_EQ(slots[0].ballistics.attack, e.first ? expected0 : -1.0f)
            << e.activeSlot << " " << e.slotFade;
        EXPECT_EQ(slots[1].ballistics.attack, e.second ? expected1 : -1.0f)
            << e.activeSlot << " " << e.slotFade;
    }
}

} // namespace solk
