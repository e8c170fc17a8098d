// Draws the embedded panel as the editor does, from the store at the layout's places, checks that knob
// frames and crops line up with the still picture, and writes PNGs under the build tree (tests/renders)
// for a look by eye.
#include "editor/AssetStore.h"
#include "support/RenderFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const juce::StringArray knobNames{"input", "ratio", "punch", "release", "output", "mix"};
const juce::StringArray cropNames{"k_clean", "k_h2",  "k_h3", "k_schpf",    "k_delta",
                                  "r_2",     "r_4",   "r_8",  "r_10",       "r_slam",
                                  "k_gr",    "k_out", "clip", "k_autogain", "k_in"};

int frameFor(const AssetStore::KnobSpec& knob, float value)
{
    const int frames = AssetStore::instance().frameCount(knob.name);
    return juce::jlimit(0, frames - 1, juce::roundToInt((float)(frames - 1) * value));
}

// The panel at 1x with every knob at a value and every crop in a state, as the editor stacks them.
juce::Image drawPanel(const std::function<float(const AssetStore::KnobSpec&)>& knobValue,
                      const std::function<juce::String(const AssetStore::CropSpec&)>& cropState)
{
    auto& store = AssetStore::instance();
    juce::Image canvas(juce::Image::ARGB, 1200, 359, true);
    juce::Graphics g(canvas);
    g.drawImage(store.getImage("panel", 1200, 359, 1.0f), canvas.getBounds().toFloat());
    for (const auto& name : knobNames)
    {
        const auto& knob = *store.findKnobSpec(name);
        const auto bounds = knob.bounds.toNearestInt();
        const auto frame = store.getFrame(name, frameFor(knob, knobValue(knob)), bounds.getWidth(),
                                          bounds.getHeight(), 1.0f);
        g.drawImage(frame, knob.bounds);
    }
    for (const auto& name : cropNames)
    {
        const auto& crop = *store.findStateCrop(name);
        const auto bounds = crop.bounds.toNearestInt();
        g.drawImage(store.getImage(name + "_" + cropState(crop), bounds.getWidth(), bounds.getHeight(), 1.0f),
                    crop.bounds);
    }
    return canvas;
}

// The share of an area's pixels that differ clearly (beyond JPEG noise) from the same area of another
// picture, moved by dx.
double clearlyDifferent(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int dx = 0)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x + dx, y);
            const int difference = std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                                   std::abs(p.getBlue() - q.getBlue());
            count += difference > 60 ? 1 : 0;
        }
    return (double)count / (area.getWidth() * area.getHeight());
}

juce::String opposite(const AssetStore::CropSpec& crop)
{
    return crop.states[crop.states.indexOf(crop.still) == 0 ? 1 : 0];
}
} // namespace

TEST(AssetRender, KnobsAndCropsAtTheirStillStatesMatchThePanel)
{
    auto& store = AssetStore::instance();
    const auto still = store.getImage("panel", 1200, 359, 1.0f);
    const auto stacked = drawPanel([](const auto& knob) { return knob.stillValue; },
                                   [](const auto& crop) { return crop.still; });
    const auto changed =
        drawPanel([](const auto& knob) { return knob.stillValue > 0.5f ? 0.0f : 1.0f; }, opposite);
    writeRender(stacked, "panel_stacked_still");
    writeRender(changed, "panel_stacked_changed");

    // JPEG noise stays below the threshold almost everywhere; a picture one pixel off, or another frame or
    // state, does not.
    const auto expectAligned = [&](const juce::String& name, juce::Rectangle<int> area)
    {
        const double aligned = clearlyDifferent(stacked, still, area);
        EXPECT_LT(aligned, 0.008) << name;
        EXPECT_GT(clearlyDifferent(stacked, still, area, 1), aligned + 0.02) << name << ": one pixel off";
        EXPECT_GT(clearlyDifferent(changed, still, area), aligned + 0.008) << name << ": another value";
    };
    for (const auto& name : knobNames)
        expectAligned(name, store.findKnobSpec(name)->bounds.toNearestInt());
    for (const auto& name : cropNames)
        expectAligned(name, store.findStateCrop(name)->bounds.toNearestInt());
}

namespace
{
// The centre of what moves in each frame: the pixels where a frame differs from what most of the frames
// show there (the knob's body or the meter's face). (-1, -1) for a frame where nothing moved.
std::vector<juce::Point<float>> movingPartCentres(const std::vector<juce::Image>& frames)
{
    std::vector<juce::Point<float>> sums(frames.size());
    std::vector<int> counts(frames.size(), 0);
    std::vector<float> values(frames.size());
    const auto bounds = frames.front().getBounds();
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            for (size_t k = 0; k < frames.size(); ++k)
                values[k] = frames[k].getPixelAt(x, y).getPerceivedBrightness();
            auto sorted = values;
            std::nth_element(sorted.begin(), sorted.begin() + (long)sorted.size() / 2, sorted.end());
            const float usual = sorted[sorted.size() / 2];
            for (size_t k = 0; k < frames.size(); ++k)
                if (std::abs(values[k] - usual) > 0.2f)
                {
                    sums[k] += juce::Point<float>((float)x, (float)y);
                    ++counts[k];
                }
        }
    std::vector<juce::Point<float>> centres;
    for (size_t k = 0; k < frames.size(); ++k)
        centres.push_back(counts[k] > 0 ? sums[k] / (float)counts[k] : juce::Point<float>(-1.0f, -1.0f));
    return centres;
}

// Clockwise from straight up, in degrees, of a point seen from the frame's centre.
float angleFromCentre(const juce::Image& frame, juce::Point<float> point)
{
    const auto centre = frame.getBounds().toFloat().getCentre();
    return juce::radiansToDegrees(std::atan2(point.x - centre.x, centre.y - point.y));
}
} // namespace

TEST(AssetRender, KnobAndNeedleFramesToLookAt)
{
    auto& store = AssetStore::instance();
    juce::Image sheet(juce::Image::ARGB, 5 * 240, 240 + 100 + 110, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    std::vector<juce::Image> input, ratio, needle;
    for (int i = 0; i < 5; ++i)
    {
        input.push_back(store.getFrame("input", i * 127 / 4, 236, 236, 1.0f));
        ratio.push_back(store.getFrame("ratio", i, 94, 94, 1.0f));
        g.drawImageAt(input.back(), i * 240, 0);
        g.drawImageAt(ratio.back(), i * 240 + 70, 240);
    }
    for (int i = 0; i < 6; ++i)
    {
        needle.push_back(store.getFrame("needle", i * 63 / 5, 189, 104, 1.0f));
        ASSERT_EQ(needle.back().getBounds(), juce::Rectangle<int>(189, 104));
        g.drawImageAt(needle.back(), i * 195, 340);
    }
    writeRender(sheet, "knob_and_needle_frames");

    // The input knob's pointer sweeps 270 degrees, from down at the left through straight up (half way) to
    // down at the right.
    const auto inputPointers = movingPartCentres(input);
    for (int i = 0; i < 5; ++i)
    {
        const float value = (float)(i * 127 / 4) / 127.0f;
        EXPECT_NEAR(angleFromCentre(input[(size_t)i], inputPointers[(size_t)i]), -135.0f + 270.0f * value,
                    10.0f)
            << "input frame " << i * 127 / 4;
    }

    // The ratio switch points at its five positions in turn, clockwise, the middle one straight up.
    const auto ratioPointers = movingPartCentres(ratio);
    for (size_t i = 1; i < ratio.size(); ++i)
        EXPECT_GT(angleFromCentre(ratio[i], ratioPointers[i]),
                  angleFromCentre(ratio[i - 1], ratioPointers[i - 1]) + 20.0f)
            << "ratio position " << i;
    EXPECT_NEAR(angleFromCentre(ratio[2], ratioPointers[2]), 0.0f, 10.0f);

    // The meter's needle swings from the left of its face to the right.
    const auto needles = movingPartCentres(needle);
    EXPECT_LT(needles.front().x, 189.0f / 3.0f);
    EXPECT_GT(needles.back().x, 2.0f * 189.0f / 3.0f);
    for (size_t i = 1; i < needles.size(); ++i)
        EXPECT_GT(needles[i].x, needles[i - 1].x + 5.0f) << "needle frame " << i * 63 / 5;

    const auto panel = store.getImage("panel", 1200, 359, 2.0f);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(2400, 718));
    writeRender(panel, "panel_2x");
    const auto output = store.getFrame("output", 100, 198, 198, 3.0f);
    EXPECT_EQ(output.getBounds(), juce::Rectangle<int>(594, 594));
    writeRender(output, "output_frame_3x");
}

TEST(AssetRender, TheCaptionPatchCanHideThePrintedFrequency)
{
    // The panel hides the printed SC HPF frequency by blending, row by row, the picture's columns just
    // left and right of the patch area: those columns must be bare panel, and the print must lie between.
    const juce::Rectangle<float> patch(195.0f / 3, 676.0f / 3, 135.0f / 3, 58.0f / 3);
    for (int scale = 1; scale <= 3; ++scale)
    {
        const auto still = AssetStore::instance().getKeptImage("panel", (float)scale);
        const float sx = (float)still.getWidth() / 1200.0f;
        const float sy = (float)still.getHeight() / 359.0f;
        const auto area = juce::Rectangle<float>(patch.getX() * sx, patch.getY() * sy, patch.getWidth() * sx,
                                                 patch.getHeight() * sy)
                              .toNearestInt();
        int brightest = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            const auto left = still.getPixelAt(area.getX() - 1, y);
            const auto right = still.getPixelAt(area.getRight(), y);
            EXPECT_NEAR(left.getBrightness(), right.getBrightness(), 0.03f) << scale << "x row " << y;
            EXPECT_LT(left.getBrightness(), 0.3f) << scale << "x row " << y;
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = juce::jmax(brightest, (int)(still.getPixelAt(x, y).getBrightness() * 255));
        }
        EXPECT_GT(brightest, 150) << scale << "x: the printed frequency lies inside the patch";
    }
}

TEST(AssetRender, MakerLogoIsAnSvgTheFrameworkDraws)
{
    int size = 0;
    const char* svg = findResourceByFileName("orbel-horizontal-reversed.svg", size);
    ASSERT_NE(svg, nullptr);
    const auto xml = juce::parseXML(juce::String::fromUTF8(svg, size));
    ASSERT_NE(xml, nullptr);
    const auto logo = juce::Drawable::createFromSVG(*xml);
    ASSERT_NE(logo, nullptr);
    const auto bounds = logo->getDrawableBounds();
    EXPECT_GT(bounds.getWidth(), 2.5f * bounds.getHeight()) << "a horizontal word mark";

    juce::Image image(juce::Image::ARGB, 372, 96, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff26110b));
    logo->drawWithin(g, image.getBounds().toFloat().reduced(8.0f), juce::RectanglePlacement::centred, 1.0f);
    writeRender(image, "maker_logo");
}
