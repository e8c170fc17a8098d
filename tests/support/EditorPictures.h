#pragma once

// What a picture of the editor at 100 % shows, from pixels of known colours at known places.

#include "ScreenPicture.h"
#include "WaitFor.h"

#include <functional>
#include <string>

// The face of the gain reduction meter, cream where the bare panel shows and dark under an overlay: some 1500
// pixels of its colour in this area where the editor has painted its panel, none before it has.
inline bool panelShows(const Picture& editor)
{
    return !editor.empty() && pixelsNear(editor, 850, 88, 90, 22, {205, 188, 155}, 24) > 1000;
}

// Pixels of the quick start's orange START key (its middle, around the text): some 1300 where the quick start
// shows, next to none on the bare panel.
inline int startKeyPixels(const Picture& editor)
{
    return pixelsNear(editor, 885, 300, 75, 18, {232, 98, 44}, 4);
}

inline bool quickStartShows(const Picture& editor)
{
    return startKeyPixels(editor) > 600;
}

// Whether the editor whose top left corner is at (x, y) on the screen has painted the left of its top bar
// over a black host window, at any of its sizes; the picture kept as NAME.png.
inline bool topBarPainted(const std::string& name, int x, int y)
{
    const auto picture = screenshotOf(name, x + 20, y + 6, 150, 20);
    long sum = 0;
    for (const auto value : picture.rgb)
        sum += value;
    return !picture.rgb.empty() && sum > static_cast<long>(picture.rgb.size()) * 12;
}

// Turns the loop until two looks a tenth of a second apart differ by no more than a caret's blink: nothing
// the look sees moves any more. The last look goes to `still`.
inline testing::AssertionResult holdsStill(const std::function<Picture()>& look, const waiting::Turn& turn,
                                           const std::string& what, Picture* still = nullptr)
{
    Picture last;
    return waiting::waitFor(
        what + " to hold still",
        [&]
        {
            auto now = look();
            const bool held = !last.empty() && !now.empty() && !differBeyondACaret(last, now);
            last = std::move(now);
            if (held && still != nullptr)
                *still = last;
            return held;
        },
        turn, waiting::defaultBound, 100);
}
