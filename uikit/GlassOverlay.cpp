/*
 * Builds the modal frosted sheet. The constructor blurs a snapshot of the covered component once.
 * resized centres a panel of fixed size and places the content and the close button in it. paint
 * layers the veil, the shadow, the stretched backdrop, a warm tint, a top-down gradient and an
 * outline. Every way out (the close button, a plain Escape, a press outside the panel) goes
 * through the same onClose callback, which may be empty.
 */
#include "uikit/GlassOverlay.h"

#include "uikit/GlassOverlayBackdrop.h"
#include "uikit/Palette.h"

namespace orbel
{
namespace
{
constexpr float panelCorner = 16.0f;
constexpr int closeButtonSize = 28;
} // namespace

GlassOverlay::GlassOverlay(juce::Component& covered, std::unique_ptr<juce::Component> contentToShow,
                           juce::Point<int> size, std::function<void()> closeRequest)
    : content(std::move(contentToShow)), panelSize(size), onClose(std::move(closeRequest))
{
    // The snapshot is taken once, here, so later changes to the covered component do not appear
    // behind the panel.
    blurred = blurSnapshot(covered.createComponentSnapshot(covered.getLocalBounds(), true, 1.0f));

    if (content != nullptr)
        addAndMakeVisible(*content);
    addAndMakeVisible(closeButton);
    closeButton.onClick = [this]
    {
        // Checked at click time because calling an empty std::function throws.
        if (onClose)
            onClose();
    };
    closeButton.setTooltip("Close");
    setWantsKeyboardFocus(true);
}

GlassOverlay::~GlassOverlay() = default;

void GlassOverlay::resized()
{
    // The panel is centred with integer halves: a 300-wide panel in a 501-wide overlay starts at x
    // = 250 - 150 = 100.
    panel = {getWidth() / 2 - panelSize.x / 2, getHeight() / 2 - panelSize.y / 2, panelSize.x, panelSize.y};
    if (content != nullptr)
        content->setBounds(panel);
    // The button sits 42 px in from the panel's right edge, so its 28 px leave 14 px clear on the
    // right, matching the 14 px gap from the top.
    closeButton.setBounds(panel.getRight() - 42, panel.getY() + 14, closeButtonSize, closeButtonSize);
}

void GlassOverlay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x59000000));

    const auto area = panel.toFloat();
    juce::Path shape;
    shape.addRoundedRectangle(area, panelCorner);
    juce::DropShadow(juce::Colour(0x73000000), 30, {0, 8}).drawForPath(g, shape);

    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    if (blurred.isValid())
    {
        // The backdrop is a reduced image, so it is scaled up to this component's full size.
        // Filling only the rounded path then shows just the part that lies behind the panel.
        const auto stretch = juce::AffineTransform::scale((float)getWidth() / (float)blurred.getWidth(),
                                                          (float)getHeight() / (float)blurred.getHeight());
        g.setFillType(juce::FillType(blurred, stretch));
        g.fillPath(shape);
    }

    g.setColour(palette::warmWindow.withAlpha((juce::uint8)0xdb));
    g.fillPath(shape);
    g.setGradientFill(juce::ColourGradient(palette::cream.withAlpha((juce::uint8)0x0f), 0.0f, area.getY(),
                                           palette::cream.withAlpha((juce::uint8)0x00), 0.0f,
                                           area.getBottom(), false));
    g.fillPath(shape);
    g.setColour(palette::cream.withAlpha((juce::uint8)0x24));
    g.drawRoundedRectangle(area.reduced(0.5f), panelCorner, 1.0f);
}

bool GlassOverlay::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plainEscape = key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() &&
                             !mods.isCtrlDown() && !mods.isAltDown();
    // Escape with Shift, Ctrl or Alt, any other key, or a missing callback is reported as
    // unhandled, so the key can travel on to the parents.
    if (!plainEscape || !onClose)
        return false;
    onClose();
    return true;
}

void GlassOverlay::mouseDown(const juce::MouseEvent& e)
{
    // Only a press outside the panel closes the sheet. A press that reaches the overlay inside the
    // panel does nothing.
    if (!panel.contains(e.getPosition()) && onClose)
        onClose();
}

GlassOverlay::CloseButton::CloseButton() : juce::Button("close")
{
    setWantsKeyboardFocus(false);
}

void GlassOverlay::CloseButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto circle = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(palette::cream.withAlpha((juce::uint8)(highlighted ? 0x29 : 0x1a)));
    g.fillEllipse(circle);
    g.setColour(palette::cream.withAlpha((juce::uint8)0x33));
    g.drawEllipse(circle, 1.0f);

    // Pressing moves the cross down half a pixel.
    const float drop = down ? 0.5f : 0.0f;
    // The cross runs corner to corner of the square inset 10 px on each side. For the 28 px button
    // that span is 8 px. Below 20 px the span clamps to 0 and the strokes shrink to points rather
    // than turning inside out.
    const float spanX = std::max(0.0f, (float)getWidth() - 20.0f);
    const float spanY = std::max(0.0f, (float)getHeight() - 20.0f);
    g.setColour(palette::warmText);
    g.drawLine(10.0f, 10.0f + drop, 10.0f + spanX, 10.0f + drop + spanY, 1.6f);
    g.drawLine(10.0f + spanX, 10.0f + drop, 10.0f, 10.0f + drop + spanY, 1.6f);
}
} // namespace orbel
