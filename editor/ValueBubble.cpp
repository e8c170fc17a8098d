/*
 * Draws a fading name-and-value bubble over its parent component and swaps the value for a text
 * field while a value is typed. showFor and hideAfter drive a 16 ms timer that moves alpha toward
 * targetAlpha and hides the bubble once both reach 0. typeIn builds the field. finishTyping is
 * reached by Return, Escape, focus loss or a new typeIn; it removes the field, applies a changed
 * text to the parameter and schedules the fade. layoutAt places nothing until the bubble has a
 * parent.
 */
#include "editor/ValueBubble.h"

#include "processor/ParameterTextToValue.h"
#include "uikit/GlassPainters.h"
#include "uikit/Juce7Compat.h"
#include "uikit/ThemeFont.h"

namespace solk::ui
{
namespace
{
constexpr int fadeIntervalMs = 16;
constexpr int typedValueHideMs = 900;
constexpr float bubbleHeight = 27.0f;
constexpr float typingFieldWidth = 64.0f;
constexpr int nameLength = 40;

juce::Font titleFont()
{
    return orbel::themeFont(1, 10.0f, 0.14f);
}

juce::Font valueFont()
{
    return orbel::themeFont(2, 12.5f, 0.06f);
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::Colour withAlphaByte(juce::uint32 rgb, float alpha255)
{
    // The alpha is rounded and held to 0..255, so a product such as 232 * 0.5 gives byte 116.
    return juce::Colour(rgb).withAlpha((juce::uint8)juce::jlimit(0, 255, juce::roundToInt(alpha255)));
}

juce::String upperCaseName(const juce::RangedAudioParameter& parameter)
{
    return parameter.getName(nameLength).toUpperCase();
}
} // namespace

ValueBubble::ValueBubble()
{
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
    setVisible(false);
}

ValueBubble::~ValueBubble()
{
    stopTimer();
    // A field still open loses its focus as it goes; that must not apply its text through a half-destroyed
    // bubble.
    if (editor != nullptr)
        editor->onFocusLost = nullptr;
}

float ValueBubble::titleWidth() const
{
    return orbel::compat::stringWidth(titleFont(), title);
}

void ValueBubble::showFor(juce::Component& anchor, juce::Rectangle<float> area,
                          juce::RangedAudioParameter& parameter)
{
    // While the field is open, hovering another control must not replace the title above it.
    if (isTyping())
        return;
    title = upperCaseName(parameter);
    valueText = parameter.getCurrentValueAsText();
    layoutAt(anchor, area);
    hideAt = 0.0;
    targetAlpha = 1.0f;
    setVisible(true);
    // false keeps the keyboard focus where it is, unlike typeIn, which brings the bubble forward
    // with focus.
    toFront(false);
    startTimer(fadeIntervalMs);
    repaint();
}

void ValueBubble::hideAfter(int milliseconds)
{
    if (!isTyping())
        hideAt = nowMs() + milliseconds;
}

void ValueBubble::layoutAt(juce::Component& anchor, juce::Rectangle<float> area)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const auto inParent = parent->getLocalArea(&anchor, area);
    const float valueWidth =
        isTyping() ? typingFieldWidth : orbel::compat::stringWidth(valueFont(), valueText);
    const float width = titleWidth() + 6.0f + valueWidth + 18.0f;
    float x = inParent.getCentreX() - width / 2.0f;
    // Keeps 2 px inside the parent. Example: titleWidth 40 and value width 30 give width 94; on a
    // 300 px parent, a centre at 290 gives x 243, cut to 204, and a centre at 20 gives -27, raised
    // to 2.
    x = x < 2.0f ? 2.0f : juce::jmin(x, (float)parent->getWidth() - width - 2.0f);
    // The bubble sits 33 px above the area: its 27 px height leaves 6 px, into which the 5 px tail
    // points.
    const float y = juce::jmax(2.0f, inParent.getY() - 33.0f);
    setBounds(juce::Rectangle<float>(x, y, width, bubbleHeight).getSmallestIntegerContainer());
}

void ValueBubble::typeIn(juce::Component& anchor, juce::Rectangle<float> area,
                         juce::RangedAudioParameter& parameter)
{
    // Any field still open is closed without applying its text before the new one replaces it.
    finishTyping(false);
    typingParameter = &parameter;
    title = upperCaseName(parameter);
    valueText = {};
    createEditor(parameter);
    addAndMakeVisible(*editor);
    // The field has to receive clicks; finishTyping turns this off again.
    setInterceptsMouseClicks(true, true);
    layoutAt(anchor, area);
    hideAt = 0.0;
    // The alpha is set at once, not faded, so the field is readable from the start.
    alpha = targetAlpha = 1.0f;
    setVisible(true);
    toFront(true);
    // Places the new field, because setBounds in layoutAt may not call resized when the size is
    // unchanged.
    resized();
    orbel::keptfocus::request(*editor);
    editor->selectAll();
    startTimer(fadeIntervalMs);
    repaint();
}

void ValueBubble::createEditor(const juce::RangedAudioParameter& parameter)
{
    editor = std::make_unique<orbel::KeepsFocus<juce::TextEditor>>();
    editor->setFont(valueFont());
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff1b2126));
    editor->setColour(juce::TextEditor::textColourId, juce::Colour(0xffffd9a0));
    editor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66ffb25a));
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
    editor->setJustification(juce::Justification::centredLeft);
    editor->setIndents(3, 1);
    // Only the number is pre-filled: a display text "12.0 dB" gives "12.0".
    prefilledText = parameter.getCurrentValueAsText().upToFirstOccurrenceOf(" ", false, false);
    editor->setText(prefilledText, false);
    editor->applyFontToAllText(valueFont());
    editor->onReturnKey = [this] { finishTyping(true); };
    editor->onEscapeKey = [this] { finishTyping(false); };
    // The field hears of a lost focus later: a click into it makes the window lose the X focus for a moment
    // and gives the field the focus back, which keeps it open.
    editor->onFocusLost = [this]
    {
        if (editor != nullptr && !editor->hasKeyboardFocus(true))
            finishTyping(true);
    };
}

void ValueBubble::finishTyping(bool apply)
{
    if (editor == nullptr)
        return;
    // Both texts are trimmed, so added spaces alone do not count as an edit.
    const auto text = editor->getText().trim();
    // The pre-filled text is the value rounded for display: reading it back would move the value.
    const bool edited = text != prefilledText.trim();

    // The field may be finishing from inside one of its own callbacks, so it is deleted later.
    std::shared_ptr<juce::TextEditor> leaving(editor.release());
    // The last shared owner is the posted lambda, so the field is deleted after the message loop
    // runs it, once the current callback has returned.
    leaving->setVisible(false);
    removeChildComponent(leaving.get());
    juce::MessageManager::callAsync([leaving] {});

    // The pointer is taken and cleared together, so the bubble no longer counts as typing for this
    // parameter.
    auto* parameter = std::exchange(typingParameter, nullptr);
    setInterceptsMouseClicks(false, false);
    // A text left as it was, or one that names no value, is a cancel: the value, the undo history and the
    // host stay as they were.
    if (const auto typed = apply && edited ? marqen::normalisedValueForText(*parameter, text) : std::nullopt)
    {
        // The gesture brackets the single change so that the host sees one complete edit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(*typed);
        parameter->endChangeGesture();
    }
    // Shows the parameter's own text afterwards, whether the value changed or not; the bubble then
    // fades 900 ms later.
    valueText = parameter->getCurrentValueAsText();
    repaint();
    hideAt = nowMs() + typedValueHideMs;
}

void ValueBubble::resized()
{
    if (editor != nullptr)
        editor->setBounds(juce::roundToInt(titleWidth() + 9.0f + 6.0f), 3, (int)typingFieldWidth, 16);
}

void ValueBubble::timerCallback()
{
    // hideAt of 0 means no hide is pending; the timer keeps running while shown so it can check
    // the time.
    if (hideAt > 0.0 && nowMs() >= hideAt)
    {
        hideAt = 0.0;
        targetAlpha = 0.0f;
    }
    const float before = alpha;
    constexpr float fadeStep = 1.0f / 6.0f;
    // Steps of 1/6 every 16 ms take a full fade six ticks, about 96 ms.
    alpha = alpha < targetAlpha ? juce::jmin(targetAlpha, alpha + fadeStep)
                                : juce::jmax(targetAlpha, alpha - fadeStep);
    if (alpha != before)
        repaint();
    // The timer stops only once the bubble is fully faded out.
    if (alpha <= 0.0f && targetAlpha <= 0.0f)
    {
        setVisible(false);
        stopTimer();
    }
}

void ValueBubble::paint(juce::Graphics& g)
{
    const float w = juce::jmax(0.0f, (float)getWidth() - 1.0f);
    // The bottom 5 px hold the tail; with a height of 27 the body is 21 px high.
    const float bodyHeight = juce::jmax(0.0f, (float)getHeight() - 5.0f) - 1.0f;
    paintBody(g, w, bodyHeight);
    paintTexts(g, bodyHeight);
}

void ValueBubble::paintBody(juce::Graphics& g, float w, float bodyHeight)
{
    juce::Path body;
    // Shapes start at 0.5 so that the 1 px outline falls on pixel centres.
    body.addRoundedRectangle(0.5f, 0.5f, w, bodyHeight, 4.0f);
    const float tip = w / 2.0f + 0.5f;
    juce::Path tail;
    tail.addTriangle(tip - 4.5f, bodyHeight, tip + 4.5f, bodyHeight, tip, bodyHeight + 5.0f);

    g.setColour(juce::Colours::black.withAlpha(0.35f * alpha));
    // The shadow is the body's shape moved 2 px down and drawn first, under it.
    g.fillRoundedRectangle(0.5f, 2.5f, w, bodyHeight, 4.0f);

    g.setGradientFill(juce::ColourGradient(withAlphaByte(0x46525c, juce::jmin(255.0f, 232.0f * alpha)), 0.0f,
                                           0.5f, withAlphaByte(0x262e35, juce::jmin(255.0f, 238.0f * alpha)),
                                           0.0f, bodyHeight + 0.5f, false));
    g.fillPath(body);
    g.setColour(withAlphaByte(0x262e35, 255.0f * alpha));
    g.fillPath(tail);
    g.setColour(withAlphaByte(0x0b0d0f, 255.0f * alpha));
    g.strokePath(body, juce::PathStrokeType(1.0f));

    g.setColour(juce::Colours::white.withAlpha(0.22f * alpha));
    // A 1 px light line just inside the top edge.
    g.fillRect(3.5f, 1.5f, w - 6.0f, 1.0f);
}

void ValueBubble::paintTexts(juce::Graphics& g, float bodyHeight)
{
    using orbel::anchorLeft;
    // The title is drawn twice, a dark copy 1 px above the light one, for an engraved look.
    orbel::drawTextAt(g, title, 9.0f, -0.5f, bodyHeight, anchorLeft, titleFont(),
                      juce::Colours::black.withAlpha(0.6f * alpha));
    orbel::drawTextAt(g, title, 9.0f, 0.5f, bodyHeight, anchorLeft, titleFont(),
                      withAlphaByte(0xd9d3c2, 255.0f * alpha));
    // While typing, the field stands where the value would be drawn.
    if (isTyping())
        return;

    const float x = titleWidth() + 15.0f;
    const auto glow = withAlphaByte(0xffb25a, 34.0f * alpha);
    // Four copies moved 1 px each way in a faint orange make a glow around the value.
    const juce::Point<float> offsets[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
    for (const auto offset : offsets)
        orbel::drawTextAt(g, valueText, x + offset.x, 0.5f + offset.y, bodyHeight, anchorLeft, valueFont(),
                          glow);
    orbel::drawTextAt(g, valueText, x, 0.5f, bodyHeight, anchorLeft, valueFont(),
                      withAlphaByte(0xffd9a0, 255.0f * alpha));
}
} // namespace solk::ui
