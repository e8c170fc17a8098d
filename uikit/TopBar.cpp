/*
 * The bar paints a cached gradient background with a sheen, the monogram and wordmark (or drawn
 * fallbacks), and the preset name field with its tag and an optional update badge. Eleven ToolKey
 * children are created from one static table that maps member keys to callback members. The bar
 * itself handles the pointer over the name field and badge: cursor, hover outline, tooltips and
 * clicks. The state setters repaint only the name field when they can. Left-hand keys sit at fixed
 * x positions, while the slot, copy and menu keys follow the right edge.
 */
#include "uikit/TopBar.h"

#include "uikit/GlassPainters.h"
#include "uikit/GlassSheen.h"
#include "uikit/Juce7Compat.h"
#include "uikit/Palette.h"
#include "uikit/ThemeFont.h"

namespace orbel
{
namespace
{
// nameFieldOutline is nameField inset by half a pixel, so the 1 px stroke stays within the filled
// shape.
const juce::Rectangle<float> nameField{141.9f, 6.5f, 276.0f, 26.0f};
const juce::Rectangle<float> nameFieldOutline{142.4f, 7.0f, 275.0f, 25.0f};
const juce::Rectangle<float> monogramArea{12.0f, 7.5f, 24.0f, 24.0f};
constexpr float nameFieldCorner = 3.0f;
// The warm gradient fills the top 39 px; anything below is a darker solid strip.
constexpr float gradientBottom = 39.0f;
// Both stay inside the field's right edge at 417.9. The name and tag end at 407.9 with no badge,
// and the badge ends at 412.9.
constexpr float textRightWithoutBadge = 407.9f;
constexpr float badgeRight = 412.9f;
constexpr int copiedFlashMs = 900;
const char* const copiedText = "COPIED";

// Joins a title and a sentence with a separator, as in "PRESETS" followed by the hint.
juce::String tooltipText(const char* title, const char* sentence)
{
    return juce::String::fromUTF8(title) + juce::String::fromUTF8(" \xc2\xb7 ") +
           juce::String::fromUTF8(sentence);
}

const char* const presetsSentence = "Click the name for the list; the arrows step through.";

// An unset std::function is skipped, so a key whose handler was never assigned does nothing on
// click.
void callIfSet(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

juce::Font tagFont()
{
    return themeFont(1, 10.0f, 0.12f);
}

juce::Font presetNameFont()
{
    return themeFont(1, 12.5f, 0.06f);
}

juce::Font badgeFont()
{
    return themeFont(2, 10.0f, 0.12f);
}

juce::Font productNameFont()
{
    return themeFont(2, 16.0f, 0.08f);
}

// Two seven-point polygons on a 256-unit grid. Scaling by 0.078125 (20 / 256) makes them 20 px
// square, and the translation puts them at 14..34 × 9.5..29.5. That lies inside monogramArea with
// 2 px to spare on each side.
juce::Path fallbackMonogram()
{
    juce::Path mark;
    const float outer[][2] = {{0, 0}, {187, 0}, {187, 158}, {81, 52}, {23, 52}, {23, 256}, {0, 256}};
    const float inner[][2] = {{69, 98}, {175, 204}, {233, 204}, {233, 0}, {256, 0}, {256, 256}, {69, 256}};
    for (const auto* polygon : {outer, inner})
    {
        mark.startNewSubPath(polygon[0][0], polygon[0][1]);
        for (int i = 1; i < 7; ++i)
            mark.lineTo(polygon[i][0], polygon[i][1]);
        mark.closeSubPath();
    }
    mark.applyTransform(juce::AffineTransform::scale(0.078125f).translated(14.0f, 9.5f));
    return mark;
}

// Clamps a negative width or height to zero. The name's box goes negative when a wide tag and
// badge leave no room.
juce::Rectangle<float> withoutNegativeSize(juce::Rectangle<float> area)
{
    return area.withWidth(std::max(area.getWidth(), 0.0f)).withHeight(std::max(area.getHeight(), 0.0f));
}
} // namespace

// addKeys must come before setSlot, because setSlot sets toggle states and the copy label on those
// keys. setSize then lays them out through resized.
TopBar::TopBar(juce::String productNameToShow) : productName(std::move(productNameToShow))
{
    addKeys();
    setSlot(0, juce::String::fromUTF8("A \xe2\x86\x92 B"));
    setSize(1000, 40);
}

TopBar::~TopBar() = default;

void TopBar::addKeys()
{
    struct KeySetup
    {
        // Pointers to members let one static table serve every TopBar. Each entry is bound to this
        // object when the keys are added.
        parts::ToolKey TopBar::*key;
        const char* title;
        const char* sentence;
        const char* glyph;
        float glyphHeight;
        std::function<void()> TopBar::*callback;
    };
    static const KeySetup setups[] = {
        {&TopBar::prevKey, "PRESETS", presetsSentence, "\xe2\x80\xb9", 17.0f, &TopBar::onPrev},
        {&TopBar::nextKey, "PRESETS", presetsSentence, "\xe2\x80\xba", 17.0f, &TopBar::onNext},
        {&TopBar::defaultKey, "LOAD DEFAULT", "Back to the default preset.", "\xe2\x9f\xb2", 14.0f,
         &TopBar::onDefault},
        {&TopBar::saveKey, "SAVE", "Save over your user preset, or as a new one.", nullptr, 15.0f,
         &TopBar::onSave},
        {&TopBar::saveAsKey, "SAVE AS", "Save the current settings as a new user preset.", nullptr, 15.0f,
         &TopBar::onSaveAs},
        {&TopBar::undoKey, "UNDO", "Undo the last change (Ctrl/Cmd+Z).", "\xe2\x86\xb6", 15.0f,
         &TopBar::onUndo},
        {&TopBar::redoKey, "REDO", "Redo the last undone change (Ctrl/Cmd+Y).", "\xe2\x86\xb7", 15.0f,
         &TopBar::onRedo},
        {&TopBar::slotAKey, "A", "Settings slot A. Click to switch.", nullptr, 15.0f, nullptr},
        {&TopBar::slotBKey, "B", "Settings slot B. Click to switch.", nullptr, 15.0f, nullptr},
        {&TopBar::copyKey, "COPY", "Copy the current settings to the other slot.", nullptr, 15.0f,
         &TopBar::onCopy},
        {&TopBar::menuKey, "MENU", "Window size, presets, MIDI learn, tooltips, help and more.",
         "\xe2\x98\xb0", 15.0f, &TopBar::onMenu},
    };

    for (const auto& setup : setups)
    {
        auto& key = this->*setup.key;
        addAndMakeVisible(key);
        key.setTooltip(tooltipText(setup.title, setup.sentence));
        key.glyph = setup.glyph;
        key.glyphHeight = setup.glyphHeight;
        // The callback's member pointer is captured, not the function. A handler assigned to
        // onPrev or the others after construction is therefore the one called on click. Slot keys
        // have none here because they need a slot index.
        if (setup.callback != nullptr)
            key.onClick = [this, callback = setup.callback] { callIfSet(this->*callback); };
    }

    slotAKey.onClick = [this]
    {
        if (onSlot)
            onSlot(0);
    };
    slotBKey.onClick = [this]
    {
        if (onSlot)
            onSlot(1);
    };
}

void TopBar::setSlot(int newSlot, juce::String newCopyLabel)
{
    slot = newSlot;
    slotAKey.setToggleState(slot == 0, juce::dontSendNotification);
    slotBKey.setToggleState(slot == 1, juce::dontSendNotification);
    copyLabel = std::move(newCopyLabel);
    // While "COPIED" is showing, the new label is only stored; the flash's timer puts copyLabel
    // back when it ends.
    if (copyKey.getButtonText() != copiedText)
        copyKey.setButtonText(copyLabel);
}

void TopBar::setPreset(juce::String name, juce::String newTag)
{
    // Unchanged name and tag cause no repaint; a change repaints only the name field's area.
    if (name == presetName && newTag == presetTag)
        return;
    presetName = std::move(name);
    presetTag = std::move(newTag);
    repaint(nameField.getSmallestIntegerContainer());
}

void TopBar::setUndoRedo(bool canUndo, bool canRedo)
{
    undoKey.setEnabled(canUndo);
    redoKey.setEnabled(canRedo);
}

void TopBar::setLogos(std::unique_ptr<juce::Drawable> newMonogram,
                      std::unique_ptr<juce::Drawable> newWordmark)
{
    monogram = std::move(newMonogram);
    wordmark = std::move(newWordmark);
    repaint();
}

void TopBar::setBadge(const juce::String& text)
{
    if (text == badge)
        return;
    badge = text;
    repaint(nameField.getSmallestIntegerContainer());
}

void TopBar::showCopied()
{
    copyKey.setButtonText(copiedText);
    // The SafePointer makes the delayed restore do nothing if the bar has been deleted within the
    // 900 ms.
    juce::Timer::callAfterDelay(copiedFlashMs,
                                [bar = juce::Component::SafePointer<TopBar>(this)]
                                {
                                    if (bar != nullptr)
                                        bar->copyKey.setButtonText(bar->copyLabel);
                                });
}

// No badge text gives an empty rectangle, which also makes hit tests fail. Otherwise the width is
// the text width plus 16 px, right-aligned at 412.9. For example, 40 px of text gives 356.9 to
// 412.9.
juce::Rectangle<float> TopBar::badgeBounds() const
{
    if (badge.isEmpty())
        return {};
    const float width = compat::stringWidth(badgeFont(), badge) + 16.0f;
    return {badgeRight - width, 11.5f, width, 16.0f};
}

juce::String TopBar::getTooltip()
{
    return tooltipAt(getMouseXYRelative().toFloat());
}

juce::String TopBar::tooltipAt(juce::Point<float> position) const
{
    // The badge is tested before the name field because it lies inside it. The same order is used
    // for clicks.
    if (badgeBounds().contains(position))
        return tooltipText("UPDATE", "A newer version is available: what is new, and the download link.");
    if (nameField.contains(position))
        return tooltipText("PRESETS", presetsSentence);
    return {};
}

// The cursor is set on every move, but a repaint happens only when hovering over the field
// actually flips.
void TopBar::updateHover(juce::Point<float> position)
{
    const bool over = nameField.contains(position);
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (over == nameHovered)
        return;
    nameHovered = over;
    repaint(nameField.getSmallestIntegerContainer());
}

void TopBar::mouseMove(const juce::MouseEvent& e)
{
    updateHover(e.position);
}

void TopBar::mouseExit(const juce::MouseEvent&)
{
    // (-1, -1) lies outside the field, so leaving the bar clears the hover.
    updateHover({-1.0f, -1.0f});
}

void TopBar::mouseUp(const juce::MouseEvent& e)
{
    // Popup-menu clicks and drags trigger nothing.
    if (e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown())
        return;
    if (badgeBounds().contains(e.position))
        callIfSet(onBadge);
    else if (nameField.contains(e.position))
        callIfSet(onName);
}

void TopBar::resized()
{
    // The right-hand group is anchored to the right edge through x0. At the default width of 1000,
    // x0 is 100, slot A lands at 839 and the menu key ends at 988, 12 px from the edge.
    const float x0 = (float)getWidth() - 900.0f;
    prevKey.setBounds(114, 8, 22, 23);
    nextKey.setBounds(424, 8, 22, 23);
    defaultKey.setBounds(452, 8, 24, 23);
    saveKey.setBounds(482, 8, 40, 23);
    saveAsKey.setBounds(528, 8, 54, 23);
    undoKey.setBounds(588, 8, 28, 24);
    redoKey.setBounds(622, 8, 28, 24);
    slotAKey.setBounds(juce::roundToInt(x0 + 739.4f), 8, 24, 23);
    slotBKey.setBounds(juce::roundToInt(x0 + 769.3f), 8, 24, 23);
    copyKey.setBounds(juce::roundToInt(x0 + 799.2f), 8, 52, 23);
    menuKey.setBounds(juce::roundToInt(x0 + 859.2f), 7, 29, 25);
}

void TopBar::paint(juce::Graphics& g)
{
    paintBackground(g);
    paintLogos(g);
    paintNameField(g);
}

// The background is rendered once into an image at the display's physical pixel scale and reused.
// It is rebuilt when missing, when the scale changes, or when the pixel width changes.
void TopBar::paintBackground(juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixelWidth = juce::roundToInt((float)getWidth() * scale);
    const bool stale = background.isNull() || !juce::approximatelyEqual(scale, backgroundScale) ||
                       background.getWidth() != pixelWidth;
    if (stale)
    {
        backgroundScale = scale;
        // Each side is at least 1 px, so a zero-sized bar still makes a valid image, created
        // cleared.
        background = juce::Image(juce::Image::ARGB, std::max(1, pixelWidth),
                                 std::max(1, juce::roundToInt((float)getHeight() * scale)), true,
                                 juce::SoftwareImageType());
        {
            juce::Graphics cache(background);
            // The scale transform lets the cache be drawn in logical coordinates while filling
            // every physical pixel.
            cache.addTransform(juce::AffineTransform::scale(scale));
            cache.setGradientFill(juce::ColourGradient(palette::warmWindow, 0.0f, 0.0f, palette::warmMenu,
                                                       0.0f, gradientBottom, false));
            cache.fillRect(getLocalBounds());
            cache.setColour(palette::warmMenu.darker(0.6f));
            cache.fillRect(juce::Rectangle<float>(0.0f, gradientBottom, (float)getWidth(),
                                                  (float)getHeight() - gradientBottom));
        }
        // The sheen covers the gradient's rows converted to pixels, for example 78 rows at a scale
        // of 2.
        applyGlassSheen(background, juce::roundToInt(scale * gradientBottom));
    }
    g.drawImage(background, getLocalBounds().toFloat());
}

void TopBar::paintLogos(juce::Graphics& g)
{
    if (monogram != nullptr)
    {
        monogram->drawWithin(g, monogramArea, juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        g.setColour(palette::warmText);
        g.fillPath(fallbackMonogram());
    }

    const float keyX = (float)prevKey.getX();
    if (wordmark != nullptr)
    {
        // The wordmark runs from x 44 to 6 px before the previous-preset key, with its width
        // clamped at zero.
        const juce::Rectangle<float> area{44.0f, 11.0f, std::max(keyX - 50.0f, 0.0f), 17.0f};
        wordmark->drawWithin(g, area, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }
    else
    {
        g.setColour(palette::warmText);
        g.setFont(productNameFont());
        // Fallback to the product name on one line, which may be squeezed down to 70% width before
        // it is shortened.
        g.drawFittedText(productName, {44, 8, juce::roundToInt(keyX - 50.0f), 23},
                         juce::Justification::centredLeft, 1, 0.7f);
    }
}

void TopBar::paintNameField(juce::Graphics& g)
{
    juce::Path field;
    field.addRoundedRectangle(nameField, nameFieldCorner);
    g.setColour(palette::warmMenu.darker(0.5f));
    g.fillPath(field);
    drawInsetShadow(g, field, juce::Colour(0xff000000), 0.0f, 1.0f, 3.0f);
    g.setColour(nameHovered ? palette::warmOutline : palette::warmWidget);
    g.drawRoundedRectangle(nameFieldOutline, nameFieldCorner, 1.0f);

    const auto badgeArea = badgeBounds();
    // Whether there is a badge is judged from its bounds, so an empty badge string counts as none.
    const bool hasBadge = badgeArea.getWidth() > 0.0f && badgeArea.getHeight() > 0.0f;
    // The text ends 8 px left of the badge when one is shown, or at 407.9 otherwise.
    const float textRight = hasBadge ? badgeArea.getX() - 8.0f : textRightWithoutBadge;

    // The tag gets its width plus 8 px and is right-aligned to end at textRight; an empty tag
    // takes no space.
    const float tagWidth = presetTag.isEmpty() ? 0.0f : compat::stringWidth(tagFont(), presetTag) + 8.0f;
    g.setColour(palette::warmMuted);
    g.setFont(tagFont());
    g.drawText(presetTag, juce::Rectangle<float>(textRight - tagWidth, 6.5f, tagWidth, 26.0f),
               juce::Justification::centredRight, false);

    g.setColour(palette::warmText);
    g.setFont(presetNameFont());
    // The name starts at 154.9 and ends 4 px before the tag, with an ellipsis if too long. With no
    // badge and no tag it is 249 px wide.
    g.drawText(presetName, withoutNegativeSize({154.9f, 6.5f, textRight - tagWidth - 158.9f, 26.0f}),
               juce::Justification::centredLeft, true);

    if (hasBadge)
        paintBadge(g, badgeArea);
}

void TopBar::paintBadge(juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float corner = 4.0f;
    g.setColour(palette::amber.withAlpha((juce::uint8)0x29));
    g.fillRoundedRectangle(area, corner);
    g.setColour(palette::amber.withAlpha((juce::uint8)0x99));
    g.drawRoundedRectangle(area.reduced(0.5f), corner, 1.0f);

    // The text is centred by hand: a box as wide as the text plus 4 px, starting half the text
    // width left of the badge's centre.
    const auto font = badgeFont();
    const float textWidth = compat::stringWidth(font, badge);
    g.setColour(palette::sand);
    g.setFont(font);
    g.drawText(badge,
               juce::Rectangle<float>(area.getCentreX() - textWidth / 2.0f, area.getY(), textWidth + 4.0f,
                                      area.getHeight()),
               juce::Justification::centredLeft, false);
}
} // namespace orbel
