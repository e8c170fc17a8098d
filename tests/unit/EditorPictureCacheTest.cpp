// Several editors open at once, each at a scale of its own: the pictures an open editor draws stay cached
// while it is at that size, so that once its pictures are prepared, painting with moving parameters
// decodes and scales nothing; closing it or changing its size lets them go.
#include "editor/AssetStore.h"
#include "editor/SolkEditor.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"
#include "support/TemporaryHome.h"
#include "unit/SolkPanelTestAccess.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using marqen::ui::SolkPanel;
using marqen::ui::SolkPanelTestAccess;

// This is a depth-first search that returns the component itself when it is a SolkPanel, or else
// the first match in child order. panel() dereferences the result, so each test relies on the
// editor containing a panel.
SolkPanel* findPanel(juce::Component& component)
{
    if (auto* panel = dynamic_cast<SolkPanel*>(&component))
        return panel;
    for (auto* child : component.getChildren())
        if (auto* panel = findPanel(*child))
            return panel;
    return nullptr;
}

// Only differences of this sum are used. Any rise means some picture was decoded or resampled
// between the two reads.
int workDone()
{
    const auto work = AssetStore::instance().counters();
    return work.decodes + work.resamples;
}

// processor is declared before editor. Members are destroyed in reverse order, so the processor
// outlives the editor that was built from it.
struct OpenEditor
{
    explicit OpenEditor(float uiScale)
        : processor(std::make_unique<SolkProcessor>()), editor(std::make_unique<SolkEditor>(*processor))
    {
        editor->applyUiScale(uiScale, false);
        // The first paint makes the panel take pictures at its scale. After that, picturesScale()
        // and prepareLeased have a size to work with.
        paint();
    }

    // This renders the whole editor into an image at factor 1, which runs the real paint code
    // without showing a window.
    void paint() { editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f); }
    SolkPanel& panel() { return *findPanel(*editor); }
    float picturesScale() { return SolkPanelTestAccess::picturesScale(panel()); }

    // Every knob and the meter needle to a new place, as automation and audio would move them.
    void move(float value)
    {
        for (const char* id : {"input", "ratio", "punch", "release", "output", "mix"})
            processor->apvts.getParameter(id)->setValueNotifyingHost(value);
        // The needle value scales with the knobs, so 0.5 stores 10. Ticking the panel lets the
        // next paint draw the new positions.
        processor->grDb.store(20.0f * value);
        SolkPanelTestAccess::tick(panel(), 0.1);
    }

    std::unique_ptr<SolkProcessor> processor;
    std::unique_ptr<SolkEditor> editor;
};

struct EditorPictureCache : testing::Test
{
    EditorPictureCache()
    {
        orbel::settings::get()->setValue("checkForUpdates", false);
        orbel::settings::get()->setValue("quickStartAtStartup", false);
        // Clearing the caches both here and in the destructor means each test starts empty.
        // Counter comparisons then never see pictures left over from another test.
        AssetStore::clearCaches();
    }

    ~EditorPictureCache() override { AssetStore::clearCaches(); }

    // A frame of the input knob at the display scale, and whether getting it took any decoding or scaling.
    static bool frameCostsWork(float scale)
    {
        // One frame is fetched between two counter reads. If the counters move, the frame at that
        // scale was not already cached.
        const int before = workDone();
        AssetStore::instance().getFrame("input", 77, 236, 236, scale);
        return workDone() != before;
    }

    TemporaryHome home;
};
} // namespace

TEST_F(EditorPictureCache, OpenEditorsKeepTheirPicturesWhileANinthScaleComesAndGoes)
{
    std::vector<std::unique_ptr<OpenEditor>> editors;
    for (const float scale : {0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f})
        editors.push_back(std::make_unique<OpenEditor>(scale));
    // Measuring only starts once the store reports that it has prepared what the open editors
    // need.
    ASSERT_TRUE(AssetStore::instance().prepareLeased(1.0e9));

    const int settled = workDone();
    for (const float value : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f})
        for (auto& open : editors)
        {
            open->move(value);
            open->paint();
        }
    EXPECT_EQ(workDone(), settled) << "settled editors paint moving knobs without decoding or scaling";

    {
        // 1.6 matches none of the eight scales. The editor lives only inside this block, so its
        // scale is released again when the block ends.
        OpenEditor ninth(1.6f);
        ninth.move(0.4f);
        ninth.paint();
        EXPECT_TRUE(AssetStore::instance().prepareLeased(1.0e9));
    }
    const int afterNinth = workDone();
    EXPECT_GT(afterNinth, settled) << "the ninth scale had to be made";

    for (const float value : {0.3f, 0.9f})
        for (auto& open : editors)
        {
            open->move(value);
            open->paint();
        }
    EXPECT_EQ(workDone(), afterNinth) << "the eight open sizes are still cached after the ninth went";
}

TEST_F(EditorPictureCache, AnEditorLetsItsSizeGoWhenItClosesOrChangesSize)
{
    auto first = std::make_unique<OpenEditor>(1.0f);
    auto second = std::make_unique<OpenEditor>(1.0f);
    auto third = std::make_unique<OpenEditor>(1.5f);
    ASSERT_TRUE(AssetStore::instance().prepareLeased(1.0e9));
    // first and second share 1.0, so they must report the same pictures scale, while third's 1.5
    // must differ.
    const float oneTimes = first->picturesScale(), oneAndAHalf = third->picturesScale();
    ASSERT_EQ(second->picturesScale(), oneTimes);
    ASSERT_NE(oneAndAHalf, oneTimes);
    EXPECT_FALSE(frameCostsWork(oneTimes));
    EXPECT_FALSE(frameCostsWork(oneAndAHalf));

    third.reset();
    // With third closed, nothing holds 1.5 any more, so fetching a frame at that scale has to do
    // work again.
    EXPECT_TRUE(frameCostsWork(oneAndAHalf)) << "the closed editor's size went";

    // When second moves to 1.25 it stops holding 1.0. first still holds that scale, so the 1.0
    // frame stays cached.
    second->editor->applyUiScale(1.25f, false);
    second->paint();
    EXPECT_NE(second->picturesScale(), oneTimes);
    EXPECT_FALSE(frameCostsWork(oneTimes)) << "the first editor still holds its size";
    // The new 1.25 scale has to be prepared before its frame can be free.
    ASSERT_TRUE(AssetStore::instance().prepareLeased(1.0e9));
    EXPECT_FALSE(frameCostsWork(second->picturesScale()));

    first.reset();
    EXPECT_TRUE(frameCostsWork(oneTimes)) << "no open editor is at that size any more";
    second.reset();
}

TEST_F(EditorPictureCache, ThePanelsTimerPreparesThePicturesOffThePaintPath)
{
    OpenEditor open(0.75f);
    ASSERT_GT(open.picturesScale(), 0.0f) << "the first paint took the pictures at its scale";
    // Without calling prepareLeased, this polls for up to 1000 turns of 10 ms each while the
    // panel's own timer prepares the pictures.
    for (int turn = 0; turn < 1000 && !SolkPanelTestAccess::picturesReady(open.panel()); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    ASSERT_TRUE(SolkPanelTestAccess::picturesReady(open.panel()));

    const int settled = workDone();
    // There are 33 steps from 0 to 1 in increments of 1/32, and every one must paint from frames
    // that are already prepared.
    for (int step = 0; step <= 32; ++step)
    {
        open.move((float)step / 32.0f);
        open.paint();
    }
    EXPECT_EQ(workDone(), settled) << "every frame was ready before it was painted";
}
