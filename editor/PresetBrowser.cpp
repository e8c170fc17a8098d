/*
 * Supplies the shared preset browser with this product's fixed geometry and texts. compactLayout
 * fills the layout once, in a function-local static, and returns a reference to that same object
 * on every call, so the reference stays valid for the life of the program. The constructor passes
 * the callbacks through unchanged and adds the layout.
 */
#include "editor/PresetBrowser.h"

namespace solk::ui
{
const orbel::PresetBrowserLayout& PresetBrowser::compactLayout()
{
    // The lambda runs once, on the first call; C++ makes this initialisation of a static local
    // thread-safe.
    static const orbel::PresetBrowserLayout layout = []
    {
        orbel::PresetBrowserLayout l{};
        // Each line chains several assignments with the comma operator; a field not named here
        // keeps the value that l{} gave it.
        l.titleX = 24, l.titleY = 14, l.titleWidth = 104, l.titleHeight = 34;
        l.topKeyY = 14, l.userKeyFromRight = 150, l.searchLeft = 136;
        l.bottomKeyFromBottom = 43, l.bottomKeyHeight = 34, l.loadKeyFromRight = 134;
        l.panelInset = 14, l.panelTop = 56, l.panelBottomMargin = 54;
        l.chipX = 24, l.chipY = 66, l.chipWidth = 147, l.chipHeight = 28, l.chipPitchX = 153,
        l.chipPitchY = 30;
        l.twoChipColumns = true;
        l.chipNameInset = 10, l.chipNameWidth = 109, l.chipNameFontHeight = 17, l.chipNameTracking = 0.02f;
        l.chipNameEllipsis = true;
        l.chipCountWidth = 137, l.chipCountFontHeight = 15;
        l.dividerX = 336, l.dividerTop = 66, l.dividerBottomMargin = 56;
        l.listLeft = 348, l.listRightMargin = 34, l.firstRowTop = 94, l.rowPitch = 34, l.rowHeight = 32;
        l.rowsBottomMargin = 150;
        l.nameFraction = 0.32f, l.categoryFraction = 0.17f, l.colourFraction = 0.12f;
        l.headerY = 66, l.headerHeight = 22, l.headerRuleY = 90;
        l.colourChipFontHeight = 14, l.colourChipYOffset = 5, l.colourChipHeight = 22;
        l.emptyMessageHeight = 68;
        l.thumbFromRight = 28;
        l.footerLeft = 24, l.footerRuleFromBottom = 52, l.footerBoxFromBottom = 48, l.footerBoxHeight = 46;
        l.footerFixedWidth = 0, l.footerWidthMargin = 418;
        l.firstLineFromBottom = 48, l.secondLineFromBottom = 24, l.footerLineHeight = 23;
        l.clickLoadsAndCloses = true;
        l.statusEnding = " user · Click to load";
        l.loadTooltip = "LOAD · Load the selected preset and close the list.";
        return l;
    }();
    return layout;
}

PresetBrowser::PresetBrowser(Callbacks browserCallbacks)
    : orbel::PresetBrowserBase(std::move(browserCallbacks), compactLayout())
{
}
} // namespace solk::ui
