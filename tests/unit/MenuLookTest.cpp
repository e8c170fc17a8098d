/*
 * Checks how MenuLook draws popup menus, by painting rows into images and inspecting their sizes,
 * colours and pixel alpha, along with the menuItem, subMenuItem and addItemWithTip builders that
 * make the items it draws. The fixture's drawRow paints one item into a transparent image one row
 * high, so a case can compare single pixels or whole images. One test renders a full menu at three
 * times scale to a file, then measures label, hint and bar positions in logical units multiplied
 * by that scale.
 */
#include "uikit/MenuItems.h"
#include "uikit/MenuLook.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"
#include "uikit/TipRow.h"
#include "support/PixelChecks.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

namespace orbel
{
namespace
{
// The row size used across these tests; 21 is also the ideal item height the look reports.
constexpr int rowWidth = 240;
constexpr int rowHeight = 21;

class MenuLookTest : public testing::Test
{
  protected:
    juce::Image drawRow(const juce::PopupMenu::Item& item, bool highlighted, int width = rowWidth)
    {
        // jmax keeps the image at least one pixel wide for width 0, while the item is still drawn
        // with the width asked for.
        juce::Image image(juce::Image::ARGB, juce::jmax(width, 1), rowHeight, true);
        juce::Graphics g(image);
        look.drawPopupMenuItemWithOptions(g, {0, 0, width, rowHeight}, highlighted, item, {});
        return image;
    }

    static juce::PopupMenu::Item plainItem(const juce::String& text)
    {
        // A label with no hint and an empty action.
        return menuItem(text, {}, [] {});
    }

    MenuLook look;
};

using pixels::sameImages;

TEST_F(MenuLookTest, IdealSizeMeasuresTheUpperCaseLabel)
{
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSizeWithOptions("Tooltips", false, 30, width, height, {});
    const auto font = themeFont(2, 11.5f, 0.12f);
    // The ideal width is the upper-cased label's width plus 90, so it exceeds what the mixed-case
    // text would need.
    EXPECT_EQ(width, juce::roundToInt(font.getStringWidthFloat("TOOLTIPS")) + 90);
    EXPECT_GT(width, juce::roundToInt(font.getStringWidthFloat("Tooltips")) + 90);
    EXPECT_EQ(height, 21);

    // A separator's ideal size is 50 by 9 whatever its text, and the menu border is 10.
    look.getIdealPopupMenuItemSizeWithOptions("", true, 30, width, height, {});
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(look.getPopupMenuBorderSizeWithOptions({}), 10);
}

TEST_F(MenuLookTest, LabelsAreDrawnInUpperCase)
{
    // A label given in lower case draws pixel for pixel like its upper-case form.
    EXPECT_TRUE(sameImages(drawRow(plainItem("Tooltips"), false), drawRow(plainItem("TOOLTIPS"), false)));
}

TEST_F(MenuLookTest, HintsShowTheSubMenuMarkAndOnlyOnStandsOut)
{
    const auto triangle = juce::String::fromUTF8("\xe2\x96\xb8");
    struct Case
    {
        const char* hint;
        bool hasSubMenu;
        juce::String shown;
        bool standsOut;
    };
    // Only an exact "ON" on a row without a sub-menu stands out in sand. Lower-case "on", "OFF"
    // and ON next to a sub-menu mark all use the dimmed silver. A sub-menu adds its mark after any
    // hint, with a space between.
    const Case cases[] = {
        {"", false, "", false},     {"", true, triangle, false},
        {"ON", false, "ON", true},  {"ON", true, juce::String("ON ") + triangle, false},
        {"on", false, "on", false}, {"OFF", false, "OFF", false},
    };
    juce::PopupMenu sub;
    sub.addItem(plainItem("Inner"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hint);
        const auto item = c.hasSubMenu ? subMenuItem("Outer", sub, c.hint) : menuItem("Outer", c.hint, {});
        const auto hint = popupHintText(item);
        EXPECT_EQ(hint, c.shown);
        EXPECT_EQ(popupHintColour(hint),
                  c.standsOut ? palette::sand : palette::warmSilver.withAlpha((juce::uint8)0x8c));
    }
}

TEST_F(MenuLookTest, RowStatesFillTheRow)
{
    struct Case
    {
        const char* name;
        bool ticked;
        bool enabled;
        bool highlighted;
        juce::uint32 barPixel;  // left edge
        juce::uint32 fillPixel; // far right, clear of any text
    };
    // Alpha is compared for both pixels, and the full colour of the bar only for ticked rows. A
    // disabled row gets no highlight fill, while a ticked row keeps its bar and fill whether
    // highlighted or disabled.
    const Case cases[] = {
        {"plain", false, true, false, 0x00000000, 0x00000000},
        {"highlighted", false, true, true, 0x0df6e6da, 0x0df6e6da},
        {"highlighted but disabled", false, false, true, 0x00000000, 0x00000000},
        {"ticked and highlighted", true, true, true, 0xffe4a43c, 0x38000000},
        {"ticked and disabled", true, false, false, 0xffe4a43c, 0x38000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = drawRow(menuItem("Row", {}, {}, c.enabled, c.ticked), c.highlighted);
        // x = 1 lies on the left bar; rowWidth - 2 lies beyond any text.
        const auto bar = image.getPixelAt(1, rowHeight / 2);
        const auto fill = image.getPixelAt(rowWidth - 2, rowHeight / 2);
        EXPECT_EQ(bar.getAlpha(), juce::Colour(c.barPixel).getAlpha());
        EXPECT_EQ(fill.getAlpha(), juce::Colour(c.fillPixel).getAlpha());
        if (c.ticked)
        {
            EXPECT_EQ(bar, juce::Colour(c.barPixel));
        }
    }
}

TEST_F(MenuLookTest, NarrowMenusDrawWithoutNegativeAreas)
{
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    // Each narrow width is passed to every drawing call. The loop asserts nothing, so it passes as
    // long as drawing completes.
    for (int width : {0, 1, 10, 17})
    {
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        look.drawPopupMenuBackgroundWithOptions(g, width, width, {});
        look.drawPopupMenuItemWithOptions(g, {0, 0, width, rowHeight}, true, plainItem("Long label text"),
                                          {});
        look.drawPopupMenuItemWithOptions(g, {0, 0, width, 9}, false, separator, {});
        look.drawPopupMenuSectionHeaderWithOptions(g, {0, 0, width, 16}, "Header", {});
    }
    // Below 18 units the label area is empty: a narrow row shows its fill only.
    const auto narrow = drawRow(plainItem("WWWW"), false, 17);
    for (int x = 0; x < 17; ++x)
        EXPECT_EQ(narrow.getPixelAt(x, rowHeight / 2).getAlpha(), 0) << x;
}

TEST_F(MenuLookTest, TipRowLooksLikeAPlainRowAndCarriesItsTip)
{
    juce::PopupMenu menu;
    addItemWithTip(menu,
                   menuItem(
                       "Tooltips", "ON", [] {}, true, true),
                   "Show help texts over the controls.");
    // addItemWithTip wraps the item in a TipRow custom component, which the iterator reaches as
    // the menu's first item.
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    const auto& added = it.getItem();
    auto* row = dynamic_cast<TipRow*>(added.customComponent.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getTooltip(), "Show help texts over the controls.");
    // The row is triggered automatically, so a click on it acts like one on a plain row; its shown
    // item has no custom component of its own.
    EXPECT_TRUE(row->isTriggeredAutomatically());
    EXPECT_EQ(row->shownItem().customComponent, nullptr);
    EXPECT_NE(added.itemID, 0);

    // The look is set for measuring and painting, and cleared again at the end of the test, before
    // the fixture's look is destroyed.
    row->setLookAndFeel(&look);
    int width = 0, height = 0, plainWidth = 0, plainHeight = 0;
    row->getIdealSize(width, height);
    look.getIdealPopupMenuItemSizeWithOptions("Tooltips", false, -1, plainWidth, plainHeight, {});
    EXPECT_EQ(width, plainWidth);
    EXPECT_EQ(height, plainHeight);

    row->setBounds(0, 0, rowWidth, rowHeight);
    juce::Image painted(juce::Image::ARGB, rowWidth, rowHeight, true);
    {
        juce::Graphics g(painted);
        row->paintEntireComponent(g, false);
    }
    // The row paints exactly what drawRow paints for its shown item.
    EXPECT_TRUE(sameImages(painted, drawRow(row->shownItem(), false)));
    row->setLookAndFeel(nullptr);
}

TEST(MenuItemsTest, BuildersCarryTextHintActionAndFlags)
{
    int calls = 0;
    // The two flags after the action are enabled and then ticked, as the checks below read them.
    const auto item = menuItem(
        "Oversampling", "4X", [&calls] { ++calls; }, false, true);
    EXPECT_EQ(item.text, "Oversampling");
    EXPECT_EQ(item.shortcutKeyDescription, "4X");
    EXPECT_FALSE(item.isEnabled);
    EXPECT_TRUE(item.isTicked);
    EXPECT_NE(item.itemID, 0);
    ASSERT_TRUE(item.action);
    item.action();
    EXPECT_EQ(calls, 1);

    juce::PopupMenu sub;
    sub.addItem(menuItem("One", {}, [] {}));
    sub.addItem(menuItem("Two", {}, [] {}));
    // The opener keeps the sub-menu as it stands now: "Three", added afterwards, is not in it, so
    // it holds two items.
    const auto opener = subMenuItem("Help", sub, "ON");
    sub.addItem(menuItem("Three", {}, [] {}));
    ASSERT_NE(opener.subMenu, nullptr);
    EXPECT_EQ(opener.subMenu->getNumItems(), 2);
    EXPECT_EQ(opener.shortcutKeyDescription, "ON");
}

TEST_F(MenuLookTest, RendersAMenuForInspection)
{
    juce::PopupMenu sub;
    const juce::PopupMenu::Item rows[] = {
        menuItem("Undo", "CTRL+Z", [] {}),
        menuItem(
            "Tooltips", "ON", [] {}, true, true),
        menuItem(
            "Quick start at start-up", {}, [] {}, true, false),
        menuItem(
            "Check for updates", {}, [] {}, false, false),
        menuItem(
            "Disabled and ticked", {}, [] {}, false, true),
        subMenuItem("UI size", sub),
        subMenuItem("Oversampling", sub, "ON"),
    };
    const int width = 260, border = 10;
    // The height fits a border on each side, a 16-unit header, a 9-unit separator and one
    // rowHeight per row.
    const int height = 2 * border + 16 + 9 + static_cast<int>(std::size(rows)) * rowHeight;
    const float scale = 3.0f;
    juce::Image image(juce::Image::ARGB, juce::roundToInt(width * scale), juce::roundToInt(height * scale),
                      true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff5a6b70)); // something for the panel's translucency to show against
        // Everything is drawn in logical units under the 3x transform; the checks below convert
        // back through area().
        g.addTransform(juce::AffineTransform::scale(scale));
        look.drawPopupMenuBackgroundWithOptions(g, width, height, {});
        int y = border;
        look.drawPopupMenuSectionHeaderWithOptions(g, {border, y, width - 2 * border, 16}, "Settings", {});
        y += 16;
        for (size_t i = 0; i < std::size(rows); ++i, y += rowHeight)
            look.drawPopupMenuItemWithOptions(g, {border, y, width - 2 * border, rowHeight}, i == 0, rows[i],
                                              {});
        juce::PopupMenu::Item separator;
        separator.isSeparator = true;
        look.drawPopupMenuItemWithOptions(g, {border, y, width - 2 * border, 9}, false, separator, {});
    }
    writeRender(image, "menu-look");

    // What a look at the picture checks, in logical units scaled to its pixels.
    const auto area = [scale](float x, float y, float w, float h) {
        return pixels::scaled({x, y, w, h}, scale);
    };
    // The top of row i, below the border and the 16-unit header.
    const auto rowTop = [&](size_t i) { return (float)(border + 16) + (float)i * rowHeight; };
    // Text sits 9 units inside each side of the drawn rows, which are themselves inset by the
    // border.
    const float textLeft = border + 9.0f, textRight = (float)width - border - 9.0f;
    const auto labelInk = [&](size_t i)
    { return pixels::edgeBounds(image, area(textLeft - 2, rowTop(i), 110, rowHeight), 0.08f); };
    const auto hintInk = [&](size_t i)
    { return pixels::edgeBounds(image, area(textRight - 42, rowTop(i), 44, rowHeight), 0.08f); };
    const auto brightest = [&](juce::Rectangle<int> box)
    {
        float most = 0.0f;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                most = juce::jmax(most, image.getPixelAt(x, y).getPerceivedBrightness());
        return most;
    };

    EXPECT_TRUE(pixels::near(image.getPixelAt(0, 0), juce::Colour(0xff5a6b70), 2)) << "rounded corner";
    EXPECT_LT(pixels::brightness(image, area(120, rowTop(3), 20, rowHeight)),
              juce::Colour(0xff5a6b70).getPerceivedBrightness() - 0.1f)
        << "the dark panel covers the backdrop";
    const auto header = pixels::edgeBounds(image, area(textLeft - 2, (float)border, 80, 16));
    EXPECT_FALSE(header.isEmpty()) << "the section header";

    // Undo, Tooltips and both sub-menu openers show a right-hand text or a sub-menu mark; the
    // other three rows show neither.
    const bool hasHint[] = {true, true, false, false, false, true, true};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].text);
        const auto label = labelInk(i);
        ASSERT_FALSE(label.isEmpty()) << "a label";
        EXPECT_NEAR(label.getX(), textLeft * scale, 2 * scale) << "left in the row";
        EXPECT_NEAR(label.getCentreY(), (rowTop(i) + rowHeight / 2.0f) * scale, 2 * scale)
            << "centred in its row";
        EXPECT_EQ(!hintInk(i).isEmpty(), hasHint[i]) << "right-hand text or sub-menu mark";
        // Sampled one unit inside the row's left edge, where a ticked row's amber bar is drawn.
        const auto bar = image.getPixelAt(juce::roundToInt((border + 1.0f) * scale),
                                          juce::roundToInt((rowTop(i) + rowHeight / 2.0f) * scale));
        EXPECT_EQ(pixels::near(bar, palette::amber, 6), rows[i].isTicked) << "the amber bar of a ticked row";
    }
    EXPECT_GT(pixels::brightness(image, area(150, rowTop(0) + 2, 20, rowHeight - 4)),
              pixels::brightness(image, area(150, (float)border + 2, 20, 12)) + 0.01f)
        << "the highlighted first row is lit, the header band above it is not";
    // Row 3 is disabled and row 2 enabled, neither ticked, so their brightest label pixels must
    // differ by more than 0.2.
    EXPECT_LT(brightest(labelInk(3)), brightest(labelInk(2)) - 0.2f) << "the disabled row's label is dim";

    // The separator is drawn right after the last row: 4 units down hits its line, while 3 units
    // above that lies outside it.
    const float separatorY = rowTop(std::size(rows)) + 4.0f;
    EXPECT_LT(pixels::brightness(image, area(60, separatorY, 100, 1)),
              pixels::brightness(image, area(60, separatorY - 3, 100, 1)) - 0.03f)
        << "the separator's dark line";
}
} // namespace
} // namespace orbel
