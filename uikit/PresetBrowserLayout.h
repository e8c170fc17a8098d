#pragma once

#include <juce_core/juce_core.h>

namespace orbel
{
// Where a preset browser puts its parts, in its own pixels; W and H are the browser's width and height.
// The product's browser and the kit's browser share everything else.
struct PresetBrowserLayout
{
    // Top row: title, search box and the two kind keys; bottom row: the three action keys.
    float titleX, titleY, titleWidth, titleHeight;
    int topKeyY, userKeyFromRight, searchLeft;
    int bottomKeyFromBottom, bottomKeyHeight, loadKeyFromRight;

    // The dark panel behind the chips and the list: from panelTop to H - panelBottomMargin.
    float panelInset, panelTop, panelBottomMargin;

    // Category chips, filled column by column.
    float chipX, chipY, chipWidth, chipHeight, chipPitchX, chipPitchY;
    bool twoChipColumns;
    float chipNameInset, chipNameWidth, chipNameFontHeight, chipNameTracking;
    bool chipNameEllipsis;
    float chipCountWidth, chipCountFontHeight;

    // Sidebar divider from dividerTop to H - dividerBottomMargin.
    float dividerX, dividerTop, dividerBottomMargin;

    // The list: rows from listLeft to W - listRightMargin; the columns begin after the star.
    float listLeft, listRightMargin, firstRowTop, rowPitch, rowHeight;
    int rowsBottomMargin;                                 // visible rows: (H - rowsBottomMargin) / rowPitch
    float nameFraction, categoryFraction, colourFraction; // with a colour column
    float headerY, headerHeight, headerRuleY;
    float colourChipFontHeight, colourChipYOffset, colourChipHeight;
    float emptyMessageHeight;
    float thumbFromRight;

    // Footer: a rule, then a description with its tags or the status line.
    float footerLeft, footerRuleFromBottom, footerBoxFromBottom, footerBoxHeight;
    float footerFixedWidth;  // > 0: the text box's width whatever the keys' positions
    float footerWidthMargin; // otherwise the width is W - footerWidthMargin
    float firstLineFromBottom, secondLineFromBottom, footerLineHeight;

    // One click on a row loads the preset and closes the list; otherwise one click selects, a double click
    // loads, and loading never closes the list.
    bool clickLoadsAndCloses;
    const char* statusEnding; // after the user count
    const char* loadTooltip;
};

} // namespace orbel
