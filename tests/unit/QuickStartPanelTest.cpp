// The quick-start panel: tile geometry, keyboard and mouse selection, choosing, the start-up switch, and
// renders for a look by eye.
#include "editor/QuickStartPanel.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

namespace
{
using marqen::ui::QuickStartPanel;

// The keys "key0" to "key5" follow the tile index, so a pick can be traced to its tile. All six
// tiles share one long description and one tag line.
std::vector<QuickStartPanel::Tile> sixTiles()
{
    std::vector<QuickStartPanel::Tile> tiles;
    const char* names[] = {"DRUM BUS", "VOCAL GLUE", "BASS HOLD", "GUITAR SMOOTH", "MIX BUS", "MASTER TOUCH"};
    for (int i = 0; i < 6; ++i)
        tiles.push_back({names[i],
                         "A gentle starting point with a longer description that needs the second line to be "
                         "seen in full.",
                         juce::String::fromUTF8("4:1 \xc2\xb7 30 ms \xc2\xb7 colour 20 %"),
                         "key" + juce::String(i)});
    return tiles;
}

// Counts and lists every callback's calls. getShowAtStartup stays empty unless a getter is passed.
struct Recorder
{
    juce::StringArray picked;
    int closes = 0, browses = 0;
    juce::Array<bool> startupWrites;

    QuickStartPanel::Callbacks callbacks(std::function<bool()> getShow = {})
    {
        QuickStartPanel::Callbacks c;
        c.pick = [this](const juce::String& key) { picked.add(key); };
        c.browseAll = [this] { ++browses; };
        c.close = [this] { ++closes; };
        c.getShowAtStartup = std::move(getShow);
        c.setShowAtStartup = [this](bool on) { startupWrites.add(on); };
        return c;
    }
};

// The target serves as both the event and the originating component, with a click count of 1.
juce::MouseEvent mouseAt(juce::Component& target, juce::Point<float> where, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), where, mods, 0, 0, 0, 0, 0,
                            &target, &target, juce::Time::getCurrentTime(), where,
                            juce::Time::getCurrentTime(), 1, false);
}

juce::Point<float> centreOf(int tile)
{
    return QuickStartPanel::tileBounds(tile).getCentre().toFloat();
}

// Down and up can be at different points, which lets the tests check where the release lands.
void click(QuickStartPanel& panel, juce::Point<float> down, juce::Point<float> up,
           juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    panel.mouseDown(mouseAt(panel, down, button));
    panel.mouseUp(mouseAt(panel, up, button));
}

// Searches direct children only, matching a component's name or a button's text.
juce::Component* findChild(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name || (dynamic_cast<juce::Button*>(child) != nullptr &&
                                         static_cast<juce::Button*>(child)->getButtonText() == name))
            return child;
    return nullptr;
}

} // namespace

// From the expected numbers, the columns start at x 30, 424 and 818 and are 380 wide, with a
// 14-pixel gap (30+380=410). The rows start at y 72 and 218 and are 132 high (72+132=204). So 409
// and 203 still hit tile 0, 410 and 204 hit nothing, and 350 is below the last row.
TEST(QuickStartPanel, TilesSitInTwoRowsOfThreeWithGapsThatHitNothing)
{
    Recorder recorder;
    QuickStartPanel panel(sixTiles(), 0, recorder.callbacks(), nullptr);
    EXPECT_EQ(panel.getWidth(), 1230);
    EXPECT_EQ(panel.getHeight(), 403);
    EXPECT_EQ(QuickStartPanel::tileBounds(4), juce::Rectangle<int>(424, 218, 380, 132));

    struct Case
    {
        int x, y, tile;
    };
    const Case cases[] = {{30, 72, 0},   {409, 203, 0},  {410, 100, -1},  {424, 100, 1},
                          {818, 72, 2},  {1197, 203, 2}, {1198, 80, -1},  {100, 204, -1},
                          {100, 218, 3}, {1000, 349, 5}, {1000, 350, -1}, {29, 100, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(panel.tileAt({c.x, c.y}), c.tile) << c.x << "," << c.y;
}

// 9 is clamped to 5, the last tile, and -2 to 0. With no tiles the index is 0.
TEST(QuickStartPanel, InitialIndexIsClampedToTheTiles)
{
    Recorder recorder;
    EXPECT_EQ(QuickStartPanel(sixTiles(), 9, recorder.callbacks(), nullptr).getSelected(), 5);
    EXPECT_EQ(QuickStartPanel(sixTiles(), -2, recorder.callbacks(), nullptr).getSelected(), 0);
    EXPECT_EQ(QuickStartPanel({}, 3, recorder.callbacks(), nullptr).getSelected(), 0);
}

TEST(QuickStartPanel, ArrowKeysWrapAndSwitchRows)
{
    Recorder recorder;
    QuickStartPanel panel(sixTiles(), 1, recorder.callbacks(), nullptr);
    struct Step
    {
        int key, expected;
    };
    // Starting on tile 1: left gives 0, left again wraps to 5, right wraps back to 0, right gives
    // 1, up moves to tile 4 in the other row, and down returns to 1.
    const Step steps[] = {{juce::KeyPress::leftKey, 0},  {juce::KeyPress::leftKey, 5},
                          {juce::KeyPress::rightKey, 0}, {juce::KeyPress::rightKey, 1},
                          {juce::KeyPress::upKey, 4},    {juce::KeyPress::downKey, 1}};
    for (const auto& step : steps)
    {
        EXPECT_TRUE(panel.keyPressed(juce::KeyPress(step.key)));
        EXPECT_EQ(panel.getSelected(), step.expected);
    }

    // Shift+left and Escape are not handled and leave the selection at 1.
    EXPECT_FALSE(
        panel.keyPressed(juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(panel.getSelected(), 1);
    EXPECT_TRUE(recorder.picked.isEmpty());

    // Return picks the selected tile's key and closes once.
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(recorder.picked, juce::StringArray("key1"));
    EXPECT_EQ(recorder.closes, 1);
}

TEST(QuickStartPanel, OnlyAReleaseOnThePressedTileChoosesIt)
{
    Recorder recorder;
    QuickStartPanel panel(sixTiles(), 0, recorder.callbacks(), nullptr);

    // The press on tile 2 selects it, but the release on tile 3 picks nothing.
    click(panel, centreOf(2), centreOf(3));
    EXPECT_EQ(panel.getSelected(), 2) << "a press selects";
    // A right-button press and release still selects tile 4 but picks nothing.
    click(panel, centreOf(4), centreOf(4), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(panel.getSelected(), 4);
    // x 420 lies in the gap between tile 0, which ends at 409, and tile 1, which starts at 424.
    click(panel, {420.0f, 100.0f}, {420.0f, 100.0f});
    EXPECT_TRUE(recorder.picked.isEmpty());
    EXPECT_EQ(recorder.closes, 0);

    panel.mouseMove(mouseAt(panel, {417.0f, 140.0f}, {}));
    EXPECT_EQ(panel.getSelected(), 4) << "the gap between tiles keeps the selection";
    panel.mouseMove(mouseAt(panel, centreOf(3), {}));
    EXPECT_EQ(panel.getSelected(), 3) << "hover selects";

    // Tile 5 spans x 818 to 1197 and y 218 to 349, with its centre at (1008, 284). The release at
    // (1058, 304) is still inside the pressed tile, so it picks.
    click(panel, centreOf(5), centreOf(5) + juce::Point<float>(50.0f, 20.0f));
    EXPECT_EQ(recorder.picked, juce::StringArray("key5"));
    EXPECT_EQ(recorder.closes, 1);
}

TEST(QuickStartPanel, ButtonsAndTheStartupSwitchReachTheirCallbacks)
{
    Recorder recorder;
    // The getter returns false, so the switch must start unticked.
    QuickStartPanel panel(sixTiles(), 2, recorder.callbacks([] { return false; }), nullptr);
    auto* toggle = dynamic_cast<juce::ToggleButton*>(findChild(panel, "Show at start-up"));
    auto* start = dynamic_cast<juce::Button*>(findChild(panel, "START"));
    auto* browse = dynamic_cast<juce::Button*>(findChild(panel, "BROWSE ALL"));
    ASSERT_TRUE(toggle != nullptr && start != nullptr && browse != nullptr);
    EXPECT_EQ(start->getBounds(), juce::Rectangle<int>(1090, 358, 110, 36));
    EXPECT_EQ(browse->getBounds(), juce::Rectangle<int>(926, 358, 152, 36));

    EXPECT_FALSE(toggle->getToggleState());
    // Two clicks write true and then false. START picks the selected tile 2 and closes.
    toggle->triggerClick();
    toggle->triggerClick();
    browse->triggerClick();
    start->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50); // button clicks are delivered async
    EXPECT_EQ(recorder.startupWrites, juce::Array<bool>({true, false}));
    EXPECT_EQ(recorder.browses, 1);
    EXPECT_EQ(recorder.picked, juce::StringArray("key2"));
    EXPECT_EQ(recorder.closes, 1);
}

TEST(QuickStartPanel, WithoutTilesOrCallbacksNothingBreaks)
{
    Recorder recorder;
    // With no tiles, Return is not handled, and choose() picks nothing but still closes.
    QuickStartPanel empty({}, 0, recorder.callbacks(), nullptr);
    EXPECT_FALSE(empty.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    empty.choose();
    EXPECT_TRUE(recorder.picked.isEmpty());
    EXPECT_EQ(recorder.closes, 1) << "START still closes";

    // Default Callbacks hold no functions. choose() and the switch's click must run without any
    // callback being set.
    QuickStartPanel silent(sixTiles(), 0, {}, nullptr);
    auto* toggle = dynamic_cast<juce::ToggleButton*>(findChild(silent, "Show at start-up"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->getToggleState()) << "no getter: the switch starts ticked";
    silent.choose();
    toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

TEST(QuickStartPanelRender, OverADarkGlassToLookAt)
{
    Recorder recorder;
    auto tiles = sixTiles();
    // A one-word description and an overlong tag line show how each is laid out in a tile.
    tiles[1].description = "Short.";
    tiles[5].tagsText =
        "a third line much too long to fit in the tile: it is squeezed a little and then cut off "
        "at the end";
    QuickStartPanel panel(std::move(tiles), 4, recorder.callbacks([] { return true; }), nullptr);

    for (const float scale : {1.0f, 2.0f})
    {
        juce::Image image(juce::Image::ARGB, juce::roundToInt(1230 * scale), juce::roundToInt(403 * scale),
                          true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colour(0xff2a140c));
            g.addTransform(juce::AffineTransform::scale(scale));
            panel.paintEntireComponent(g, false);
        }
        // The selected tile's outline is the product accent; the others are faint.
        const auto selectedEdge =
            image.getPixelAt(juce::roundToInt(600 * scale), juce::roundToInt(218.5f * scale));
        EXPECT_GT(selectedEdge.getRed(), 0xc0);
        EXPECT_LT(selectedEdge.getBlue(), 0x80);
        // One file is written per scale: quickstart_x1 and quickstart_x2.
        writeRender(image, "quickstart_x" + juce::String((int)scale));
    }

    // Right moves the selection from tile 4 to 5, the last tile.
    panel.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    auto* toggle = dynamic_cast<juce::ToggleButton*>(findChild(panel, "Show at start-up"));
    // dontSendNotification changes only the drawn state and writes nothing through
    // setShowAtStartup.
    toggle->setToggleState(false, juce::dontSendNotification);
    juce::Image image(juce::Image::ARGB, 1230, 403, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff2a140c));
        panel.paintEntireComponent(g, false);
    }
    writeRender(image, "quickstart_last_selected_unticked");
}
