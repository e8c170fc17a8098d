/*
 * Exposes SolkPanel's private members and methods to the panel tests as static pass-throughs. The
 * tests can read the smoothing values, write the needle level, step tick with any interval and run
 * the bubble's timer by hand, so everything stays deterministic. Crops are looked up by name,
 * using a fixed order that mirrors the panel's control list.
 */
#pragma once

#include "editor/CropControl.h"
#include "editor/SolkPanel.h"

namespace marqen::ui
{
// Reaches the panel's smoothing state and steps its tick with a chosen interval, so the ballistics are
// tested without waiting for the timer.
struct SolkPanelTestAccess
{
    static void tick(SolkPanel& p, double dt) { p.tick(dt); }
    static void timerTickAfterPause(SolkPanel& p, double pauseMs)
    {
        // Backdates the last tick time, so the real timer callback measures a pause of pauseMs.
        p.lastTickMs = juce::Time::getMillisecondCounterHiRes() - pauseMs;
        p.timerCallback();
    }
    // Returns a reference, so tests can set the needle level directly.
    static float& needleDb(SolkPanel& p) { return p.needleDb; }
    static float activity(const SolkPanel& p) { return p.activity; }
    static float glow(const SolkPanel& p) { return p.glow; }
    static int needleFrame(const SolkPanel& p) { return p.needleFrame(); }
    static float degreesForDb(const SolkPanel& p, float db) { return p.degreesForDb(db); }
    static bool showsOutput(const SolkPanel& p) { return p.showOutput; }
    static juce::Rectangle<float> logoArea(const SolkPanel& p) { return p.logoArea; }
    static juce::Rectangle<float> captionPatchArea(const SolkPanel& p) { return p.captionPatchArea; }
    static solk::ui::ValueBubble& bubble(SolkPanel& p) { return p.bubble; }
    // The display scale at which the panel holds its pictures; 0 while it holds none.
    static float picturesScale(const SolkPanel& p)
    {
        return p.pictureLease.isHeld() ? p.pictureLease.scale() : 0.0f;
    }
    static bool picturesReady(const SolkPanel& p) { return p.picturesReady; }
    // Each pass advances 0.1 s. The bubble's timer is also driven while the bubble is shown,
    // because no real timer runs in a test.
    static void settle(SolkPanel& p, int ticks = 40)
    {
        for (int i = 0; i < ticks; ++i)
        {
            p.tick(0.1);
            if (p.bubble.isVisible())
                p.bubble.timerCallback();
        }
    }
    static solk::ui::CropControl& crop(SolkPanel& p, const juce::String& name)
    {
        static const juce::StringArray order{"k_clean",    "k_h2",    "k_h3",    "r_2",  "r_4",
                                             "r_8",        "r_10",    "r_slam",  "k_gr", "k_out",
                                             "k_autogain", "k_schpf", "k_delta", "k_in", "clip"};
        const int index = order.indexOf(name);
        // The crops follow the first six controls, so a crop's position in the list plus 6 is its
        // slot. An unknown name gives index -1 and slot 5, and the reference cast then throws
        // std::bad_cast unless that control is a CropControl.
        return dynamic_cast<solk::ui::CropControl&>(*p.controls[(size_t)(6 + index)]);
    }
};
} // namespace marqen::ui
