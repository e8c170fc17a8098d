// The asset store over the embedded pictures: variant choice per display scale, scaling only down, the
// caches, the film-strip frame list, the layout description and the resource tables.
#include "editor/AssetStore.h"
#include "processor/SolkProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Resets the shared singleton's caches so that hit and miss checks cannot see entries left by an
// earlier test. The table-reading tests further down use instance() directly because they never
// compare pixels.
AssetStore& freshStore()
{
    auto& store = AssetStore::instance();
    store.clearCaches();
    return store;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // getPixelData compares the shared pixel buffers, not their contents, so two separate decodes
    // of the same picture count as different. That is how these tests tell a cache hit from new
    // work. The isValid guard keeps two invalid images from counting as the same.
    return a.isValid() && a.getPixelData() == b.getPixelData();
}
} // namespace

TEST(AssetStore, PicksTheVariantForTheDisplayScale)
{
    auto& store = freshStore();
    // The panel's variants are 1200, 2400 and 3600 wide. The cases expect scales up to 1.0 to pick
    // the first, scales up to 2.0 the second and anything larger the third, e.g. 1.25 gives 2400
    // and 2.5 gives 3600.
    const struct
    {
        float scale;
        int panelWidth;
    } cases[] = {{0.75f, 1200}, {1.0f, 1200}, {1.25f, 2400}, {1.5f, 2400},
                 {2.0f, 2400},  {2.5f, 3600}, {4.0f, 3600}};
    for (const auto& c : cases)
        EXPECT_EQ(store.getKeptImage("panel", c.scale).getWidth(), c.panelWidth) << "scale " << c.scale;

    // 25x40 at 4x would be 100x160, but the largest variant is 75x120, so the result stops at that
    // size.
    const auto atFour = store.getImage("monogram", 25, 40, 4.0f);
    EXPECT_EQ(atFour.getBounds(), juce::Rectangle<int>(75, 120)) << "never more than the 3x picture";
    EXPECT_FALSE(store.getImage("no such picture", 10, 10, 1.0f).isValid());
    EXPECT_FALSE(store.getKeptImage("no such picture", 1.0f).isValid());
}

TEST(AssetStore, ScalesDownOnceAndNeverUp)
{
    auto& store = freshStore();
    // 1000x300 at 2.0 asks for 2000x600 device pixels, a reduction of the 2400-wide 2x variant.
    const auto panel = store.getImage("panel", 1000, 300, 2.0f);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(2000, 600));
    EXPECT_EQ(panel.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE(samePixels(store.getImage("panel", 1000, 300, 2.0f), panel)) << "the second call is cached";

    // This asks for ten times the 1x picture's size at scale 1, and the store hands back the
    // picture at its own size rather than enlarging it.
    const auto enlarged = store.getImage("monogram", 250, 400, 1.0f);
    EXPECT_EQ(enlarged.getBounds(), juce::Rectangle<int>(25, 40)) << "the 1x picture's own pixels";

    store.clearCaches();
    EXPECT_FALSE(samePixels(store.getImage("panel", 1000, 300, 2.0f), panel))
        << "cleared caches decode again";
}

TEST(AssetStore, DraggingTheWindowSizeKeepsOnlyTheLatestSizes)
{
    auto& store = freshStore();
    juce::StringArray crops;
    for (const char* crop : {"clip", "k_autogain", "k_delta", "r_4"})
        for (const char* state : {"_off", "_on"})
            crops.add(juce::String(crop) + state);
    // One repaint at one scale: the panel plus the eight on/off crops. Only the panel is returned,
    // for later identity checks.
    const auto drawAt = [&store, &crops](float scale)
    {
        auto panel = store.getImage("panel", 1200, 359, scale);
        for (const auto& crop : crops)
            store.getImage(crop, 60, 39, scale);
        return panel;
    };

    // Holds the panels of the last four steps by step % 4, so after the loop it holds steps 196 to
    // 199, with step 196 in slot 0.
    juce::Image latest[4];
    for (int step = 0; step < 200; ++step)
    {
        // The scale rises by 0.00625 per step, from 0.75 up to 0.75 + 199 * 0.00625 = 1.99375, so
        // each step asks for a new pixel size.
        const float scale = 0.75f + 0.00625f * (float)step;
        latest[step % 4] = drawAt(scale);
        // Checked after every step, so a cache that grows past the bound even once fails, not only
        // one that ends too large.
        ASSERT_LE(store.cachedSizeCount("panel"), AssetStore::sizesKept) << "step " << step;
        for (const auto& crop : crops)
            ASSERT_LE(store.cachedSizeCount(crop), AssetStore::sizesKept) << crop << " step " << step;
    }
    EXPECT_EQ(store.cachedSizeCount("panel"), AssetStore::sizesKept);

    for (int step = 196; step < 200; ++step)
        EXPECT_TRUE(samePixels(drawAt(0.75f + 0.00625f * (float)step), latest[step % 4]))
            << "the latest sizes are still cached, step " << step;
    // 1200 at 0.75 is 900 device pixels. The redraws just above touched steps 196 to 199 in order,
    // so adding this fifth size pushes out step 196's size, which is the one held in latest[0].
    const auto early = drawAt(0.75f);
    EXPECT_EQ(early.getWidth(), 900);
    EXPECT_TRUE(samePixels(drawAt(0.75f), early)) << "a size used again is cached again";
    EXPECT_FALSE(samePixels(drawAt(0.75f + 0.00625f * 196.0f), latest[0])) << "the least recent size went";
}

TEST(AssetStore, UnloadingWithoutAnEditorDoesNotBuildTheStore)
{
    // A fresh process, in which no editor and no test has built the store.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process, and the threadsafe style re-runs the test binary for it,
    // so no earlier test has built the singleton there. std::_Exit skips static destructors, so
    // the exit code reports isBuilt exactly as the processor's teardown and the static clearCaches
    // left it.
    EXPECT_EXIT(
        {
            {
                SolkProcessor processor;
            }
            AssetStore::clearCaches();
            std::_Exit(AssetStore::isBuilt() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(AssetStore, FramesAreClampedToTheStrip)
{
    auto& store = freshStore();
    // "ratio" has five frames, 0 to 4, so 9 clamps to 4 and -3 to 0. The third check proves that
    // neighbouring frames differ, so the matches come from clamping and not from a single image.
    EXPECT_TRUE(
        samePixels(store.getFrame("ratio", 9, 94, 94, 1.0f), store.getFrame("ratio", 4, 94, 94, 1.0f)));
    EXPECT_TRUE(
        samePixels(store.getFrame("ratio", -3, 94, 94, 1.0f), store.getFrame("ratio", 0, 94, 94, 1.0f)));
    EXPECT_FALSE(
        samePixels(store.getFrame("ratio", 1, 94, 94, 1.0f), store.getFrame("ratio", 0, 94, 94, 1.0f)));

    // The strip's frames are 236 at 1x, so 708 at 3x. A request for 3000 device pixels stops at
    // 708, while 236 at 1.5 gives 354.
    EXPECT_EQ(store.getFrame("input", 0, 1000, 1000, 3.0f).getBounds(), juce::Rectangle<int>(708, 708))
        << "a frame is never larger than the strip's own frames";
    EXPECT_EQ(store.getFrame("input", 0, 236, 236, 1.5f).getBounds(), juce::Rectangle<int>(354, 354));
    EXPECT_FALSE(store.getFrame("no such strip", 0, 10, 10, 1.0f).isValid());
}

TEST(AssetStore, EachStripKeepsItsEightLatestFrames)
{
    auto& store = freshStore();
    // Frames 0 to 7 fill the strip's eight places. Touching frame 0 again leaves frame 1 as the
    // least recent, so frame 8 pushes frame 1 out.
    const auto frame = [&store](int index) { return store.getFrame("punch", index, 80, 80, 1.0f); };
    std::vector<juce::Image> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(frame(i));
    EXPECT_TRUE(samePixels(frame(0), first[0])) << "a hit moves frame 0 to the front";
    frame(8);
    EXPECT_TRUE(samePixels(frame(0), first[0])) << "frame 0 was used last, so frame 1 went";
    EXPECT_FALSE(samePixels(frame(1), first[1]));

    // Frame 20 pushes out the next least recent frame of "punch". The "release" frame goes into
    // that strip's own list and costs "punch" nothing, so frame 0 is still cached.
    frame(20);
    store.getFrame("release", 0, 80, 80, 1.0f);
    EXPECT_TRUE(samePixels(frame(0), first[0])) << "another strip has a list of its own";
}

TEST(AssetStore, FrameCounts)
{
    auto& store = AssetStore::instance();
    // The panel is a plain picture, not a strip, so its count is 0, the same as for a name that
    // does not exist.
    const std::pair<const char*, int> cases[] = {{"input", 128},   {"mix", 128},   {"needle", 64},
                                                 {"output", 128},  {"punch", 128}, {"ratio", 5},
                                                 {"release", 128}, {"panel", 0},   {"nothing", 0}};
    for (const auto& [strip, frames] : cases)
        EXPECT_EQ(store.frameCount(strip), frames) << strip;
}

TEST(AssetStore, ReadsKnobsAndCropsFromTheLayout)
{
    auto& store = AssetStore::instance();
    const auto* input = store.findKnobSpec("input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->name, "input");
    // Bounds are in 1x layout units, which matches the 236-pixel 1x frames of this strip.
    EXPECT_EQ(input->bounds, juce::Rectangle<float>(235.0f, 53.0f, 236.0f, 236.0f));
    EXPECT_EQ(input->frames, 128);
    EXPECT_FLOAT_EQ(input->rotationEnd, 280.0f);
    EXPECT_FLOAT_EQ(input->stillValue, 0.55f);
    ASSERT_NE(store.findKnobSpec("ratio"), nullptr);
    EXPECT_FLOAT_EQ(store.findKnobSpec("ratio")->rotationEnd, 168.0f);
    // Knob and crop lookups each search only their own table, so a crop name finds no knob and a
    // knob name finds no crop.
    EXPECT_EQ(store.findKnobSpec("k_h2"), nullptr);

    const auto* h2 = store.findStateCrop("k_h2");
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(h2->bounds, juce::Rectangle<float>(89.0f, 261.0f, 60.0f, 39.0f));
    EXPECT_EQ(h2->states, juce::StringArray({"off", "on"}));
    EXPECT_EQ(h2->still, "on");
    EXPECT_EQ(store.findStateCrop("input"), nullptr);

    // Every crop picture has its region's size: the 3x one exactly, the others a third and two thirds.
    for (const char* crop : {"clip", "k_autogain", "k_clean", "k_delta", "k_gr", "k_h2", "k_h3", "k_in",
                             "k_out", "k_schpf", "r_10", "r_2", "r_4", "r_8", "r_slam"})
    {
        const auto* placement = store.findStateCrop(crop);
        ASSERT_NE(placement, nullptr) << crop;
        for (const auto& state : placement->states)
            for (int scale = 1; scale <= 3; ++scale)
                EXPECT_EQ(store.getKeptImage(juce::String(crop) + "_" + state, (float)scale).getBounds(),
                          (placement->bounds * (float)scale).toNearestInt().withZeroOrigin())
                    << crop << " " << state << " " << scale << "x";
    }
}

TEST(AssetStore, ResourceTables)
{
    // Starting at -1 shows that a lookup writes the size even when it fails, where it becomes 0.
    // Matching is case-sensitive and needs the extension.
    int size = -1;
    ASSERT_NE(findResourceByFileName("layout.json", size), nullptr);
    EXPECT_EQ(size, 4350);
    EXPECT_EQ(findResourceByFileName("Layout.json", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(findResourceByFileName("layout", size), nullptr);

    int svgSize = 0;
    const char* svg = getAssetResource("orbelhorizontalreversed_svg", svgSize);
    ASSERT_NE(svg, nullptr);
    // The resource name and the file name must lead to the same pointer and the same size.
    EXPECT_EQ(svg, findResourceByFileName("orbel-horizontal-reversed.svg", size));
    EXPECT_EQ(svgSize, size);
    EXPECT_NE(getAssetResource("input1x_vkf", size), nullptr);

    // A null or empty name gives null and zero, and an extra trailing underscore is a different
    // name that matches nothing.
    size = -1;
    EXPECT_EQ(getAssetResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(getAssetResource("", size), nullptr);
    EXPECT_EQ(getAssetResource("input1x_vkf_", size), nullptr);

    EXPECT_FALSE(AssetStore::instance().getImage("orbel-horizontal-reversed", 10, 10, 1.0f).isValid())
        << "a file without a scale in its name is no picture variant";
}

TEST(AssetStore, AnUnleasedSizeUsedAgainOutlivesOlderOnes)
{
    auto& store = freshStore();
    const float scales[] = {0.75f, 0.8f, 0.85f, 0.9f, 0.95f};
    // Eviction goes by last use, not by insertion. Size 0 is touched after sizes 1 to 3, so when
    // the fifth size comes in, size 1 is the one that goes.
    const auto panelAt = [&store](float scale) { return store.getImage("panel", 1200, 359, scale); };
    std::vector<juce::Image> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(panelAt(scales[i]));
    ASSERT_TRUE(samePixels(panelAt(scales[0]), first[0])) << "the first size is still cached";

    panelAt(scales[4]);
    EXPECT_TRUE(samePixels(panelAt(scales[0]), first[0]))
        << "the first size was used after the others, so it is not the least recently used";
    EXPECT_TRUE(samePixels(panelAt(scales[2]), first[2]));
    EXPECT_FALSE(samePixels(panelAt(scales[1]), first[1])) << "the least recently used size went";
}

namespace
{
// Each scale gives the 1200-wide panel a whole, distinct width: 750, 900, 1000, 1100, 1250, 1500,
// 1750 and 2000. None of them matches a scale used later without a lease.
const float eightScales[] = {0.625f,     0.75f, 0.8333333f, 0.9166667f,
                             1.0416666f, 1.25f, 1.4583334f, 1.6666666f};

std::vector<AssetStore::Picture> somePictures()
{
    // Each entry gives a name, the 1x width and height, and whether it is a film strip whose
    // frames are fetched by index.
    return {{"panel", 1200, 359, false},
            {"k_h2_off", 60, 39, false},
            {"k_h2_on", 60, 39, false},
            {"punch", 80, 80, true},
            {"needle", 189, 104, true}};
}

// Everything the pictures show at the scale, every frame of the strips included.
std::vector<juce::Image> drawAll(AssetStore& store, float scale)
{
    std::vector<juce::Image> drawn;
    for (const auto& picture : somePictures())
    {
        if (!picture.isStrip)
            drawn.push_back(store.getImage(picture.name, picture.width, picture.height, scale));
        for (int i = 0; picture.isStrip && i < store.frameCount(picture.name); ++i)
            drawn.push_back(store.getFrame(picture.name, i, picture.width, picture.height, scale));
    }
    return drawn;
}

bool samePictures(const std::vector<juce::Image>& a, const std::vector<juce::Image>& b)
{
    // Two lists match only when they have the same length and each pair shares one pixel buffer.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!samePixels(a[i], b[i]))
            return false;
    return true;
}

int workDone(const AssetStore& store)
{
    // Decodes plus resamples. If this total is unchanged across a set of draws, every draw was
    // served from cache.
    return store.counters().decodes + store.counters().resamples;
}
} // namespace

TEST(AssetStore, LeasedSizesStayWhileOtherScalesComeAndGo)
{
    auto& store = freshStore();
    std::vector<AssetStore::Lease> leases;
    for (const float scale : eightScales)
        leases.push_back(store.lease(somePictures(), scale));
    // A very large budget lets prepareLeased finish all leased work in one call, and it returns
    // true when nothing is left. There is then one panel size per lease.
    EXPECT_TRUE(store.prepareLeased(1.0e9));
    EXPECT_EQ(store.cachedSizeCount("panel"), 8u);

    const int prepared = workDone(store);
    std::vector<std::vector<juce::Image>> drawn;
    for (const float scale : eightScales)
        drawn.push_back(drawAll(store, scale));
    EXPECT_EQ(workDone(store), prepared) << "prepared leases draw without decoding or scaling";

    // A ninth editor comes and goes, and unleased sizes pass through.
    {
        // The ninth lease is dropped at the end of the block, so its size becomes an ordinary
        // unleased one. The six scales after it then pass through the bounded unleased cache.
        const auto ninth = store.lease(somePictures(), 1.1f);
        EXPECT_TRUE(store.prepareLeased(1.0e9));
        drawAll(store, 1.1f);
    }
    for (const float scale : {0.5f, 0.55f, 1.2f, 1.3f, 1.35f, 1.9f})
        drawAll(store, scale);
    EXPECT_GT(workDone(store), prepared);

    const int afterNinth = workDone(store);
    for (size_t i = 0; i < std::size(eightScales); ++i)
        EXPECT_TRUE(samePictures(drawAll(store, eightScales[i]), drawn[i])) << "scale " << eightScales[i];
    EXPECT_EQ(workDone(store), afterNinth) << "the eight leased sizes were neither decoded nor scaled again";
    // The eight leased sizes plus the most the unleased cache keeps.
    EXPECT_EQ(store.cachedSizeCount("panel"), 8u + AssetStore::sizesKept);
}

TEST(AssetStore, ASizeIsLetGoWhenItsLeaseGoesOrMoves)
{
    auto& store = freshStore();
    auto lease = store.lease(somePictures(), 1.25f);
    ASSERT_TRUE(store.prepareLeased(1.0e9));
    const auto held = drawAll(store, 1.25f);
    const size_t heldBytes = store.cachedBytes();

    // Moving hands the held sizes to the new lease and leaves the source holding none.
    auto moved = std::move(lease);
    EXPECT_FALSE(lease.isHeld());
    EXPECT_TRUE(moved.isHeld());
    EXPECT_TRUE(samePictures(drawAll(store, 1.25f), held)) << "a moved lease still holds its sizes";

    // Assigning a new lease lets go of the 1.25 size and frees its strip frames, so the cached
    // bytes drop below half. The 0.75 lease has not been prepared, so it adds little.
    moved = store.lease(somePictures(), 0.75f);
    EXPECT_FLOAT_EQ(moved.scale(), 0.75f);
    EXPECT_LT(store.cachedBytes(), heldBytes / 2) << "the frames of the size let go were freed";
    const int before = workDone(store);
    store.getFrame("punch", 50, 80, 80, 1.25f);
    EXPECT_GT(workDone(store), before) << "a frame of the size let go is decoded again";

    // Four other unleased sizes push the released 1.25 panel out, as they would any unleased size.
    for (const float scale : {0.5f, 0.55f, 1.3f, 1.35f})
        store.getImage("panel", 1200, 359, scale);
    EXPECT_FALSE(samePixels(store.getImage("panel", 1200, 359, 1.25f), held.front()))
        << "the size let go is bounded like any unleased size";

    // A default lease holds nothing, so 0.75 is released too, and five new sizes leave only the
    // unleased bound in the cache.
    moved = AssetStore::Lease();
    for (const float scale : {0.5f, 0.55f, 1.3f, 1.35f, 1.5f})
        store.getImage("panel", 1200, 359, scale);
    EXPECT_EQ(store.cachedSizeCount("panel"), AssetStore::sizesKept) << "no lease holds any size now";
}
