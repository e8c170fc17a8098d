/*
 * Clamps, checks and fits the editor's scale; fits compares a 1000 by 339 size, scaled, with the
 * work area less 40 across and 120 down.
 */
#include "editor/UiScale.h"

namespace marqen::ui
{
namespace
{
bool fits(float scale, juce::Rectangle<int> workArea)
{
    return scale * 1000.0f <= (float)workArea.getWidth() - 40.0f &&
           scale * 339.0f <= (float)workArea.getHeight() - 120.0f;
}
} // namespace

float clampUiScale(float scale)
{
    return scale <= 0.0f ? 1.0f : juce::jlimit(0.75f, 2.0f, scale);
}

bool isUiScaleChoice(float scale)
{
    constexpr float pixelRounding = 0.002f;
    return scale >= 0.75f - pixelRounding && scale <= 2.0f + pixelRounding;
}

float fitUiScale(float scale, juce::Rectangle<int> workArea)
{
    // A scale of 1.0 or less is returned as it is, even when it does not fit. Example: 1.5 on a
    // 1300 by 500 area: 1.25 needs 423.75 down but only 380 is there, 1.0 fits, so the result is
    // 1.0.
    if (scale <= 1.0f || fits(scale, workArea))
        return scale;
    float best = 0.75f;
    for (const float step : {0.75f, 1.0f, 1.25f, 1.5f, 2.0f})
        if (step <= scale + 0.0001f && fits(step, workArea))
            best = step;
    return juce::jmax(best, 1.0f);
}
} // namespace marqen::ui
