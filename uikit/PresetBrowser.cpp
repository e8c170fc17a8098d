/*
 * Gives PresetBrowserBase one fixed roomy layout and turns a double click on a row into
 * select-then-load.
 */
#include "uikit/PresetBrowser.h"

namespace orbel
{
const PresetBrowserLayout& PresetBrowser::roomyLayout()
{
    // The static local is built on the first call only (thread-safe since C++11), and every
    // browser shares it, so the returned reference stays valid for the whole run.
    static const PresetBrowserLayout layout = []
    {
        // l{} zeroes every field this block does not set; the comma expressions below assign
        // several fields on each line.
        PresetBrowserLayout l{};
        l.titleX = 28, l.titleY = 22, l.titleWidth = 300, l.titleHeight = 22;
        l.topKeyY = 58, l.userKeyFromRight = 120, l.searchLeft = 28;
        l.bottomKeyFromBottom = 50, l.bottomKeyHeight = 36, l.loadKeyFromRight = 138;
        l.panelInset = 18, l.panelTop = 98, l.panelBottomMargin = 70;
        // chipPitchX 0 together with twoChipColumns false stacks the chips in a single column, 31
        // apart.
        l.chipX = 28, l.chipY = 108, l.chipWidth = 210, l.chipHeight = 29, l.chipPitchX = 0,
        l.chipPitchY = 31;
        l.twoChipColumns = false;
        l.chipNameInset = 12, l.chipNameWidth = 198, l.chipNameFontHeight = 18, l.chipNameTracking = 0.03f;
        l.chipNameEllipsis = false;
        l.chipCountWidth = 198, l.chipCountFontHeight = 16;
        l.dividerX = 250, l.dividerTop = 108, l.dividerBottomMargin = 72;
        l.listLeft = 262, l.listRightMargin = 38, l.firstRowTop = 140, l.rowPitch = 40, l.rowHeight = 38;
        l.rowsBottomMargin = 212;
        l.nameFraction = 0.34f, l.categoryFraction = 0.18f, l.colourFraction = 0.14f;
        l.headerY = 108, l.headerHeight = 26, l.headerRuleY = 136;
        l.colourChipFontHeight = 12.5f, l.colourChipYOffset = 9, l.colourChipHeight = 20;
        l.emptyMessageHeight = 80;
        l.thumbFromRight = 32;
        l.footerLeft = 28, l.footerRuleFromBottom = 68, l.footerBoxFromBottom = 68, l.footerBoxHeight = 68;
        l.footerFixedWidth = 520, l.footerWidthMargin = 0;
        l.firstLineFromBottom = 66, l.secondLineFromBottom = 34, l.footerLineHeight = 34;
        // With this false, one click only selects a row; loading comes from mouseDoubleClick
        // below.
        l.clickLoadsAndCloses = false;
        l.statusEnding = " user · Double-click to load";
        l.loadTooltip = "LOAD · Load the selected preset.";
        return l;
    }();
    return layout;
}

PresetBrowser::PresetBrowser(Callbacks browserCallbacks)
    : PresetBrowserBase(std::move(browserCallbacks), roomyLayout())
{
}

void PresetBrowser::mouseDoubleClick(const juce::MouseEvent& event)
{
    const int index = rowAt(event.position);
    // A negative index means the pointer is not on a row. Right-button double clicks and double
    // clicks on the star are ignored, so they never load.
    if (index < 0 || event.mods.isRightButtonDown() || onStar(event.position))
        return;
    // The row must be selected first, because loadSelected acts on the selection.
    select(visibleItems()[(size_t)index]);
    loadSelected();
}
} // namespace orbel
