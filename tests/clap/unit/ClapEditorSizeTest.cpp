// Part of solk_tests: the editor host's sizes with an editor of fixed aspect and size limits, the kind the
// product's editor has (1000 x 339 at scale 1, scale 0.75 to 2).
#include "support/StubProcessor.h"
#include "wrappers/clap/ClapEditor.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kAspect = 1000.0 / 339.0;

struct FixedAspectEditor : juce::AudioProcessorEditor
{
    explicit FixedAspectEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p)
    {
        setResizable(true, false);
        setResizeLimits(750, 254, 2000, 678);
        getConstrainer()->setFixedAspectRatio(kAspect);
        setSize(1000, 339);
    }
};

struct EditorOnlyProcessor : StubProcessor
{
    juce::AudioProcessorEditor* createEditor() override { return new FixedAspectEditor(*this); }
    bool hasEditor() const override { return true; }
};

struct FixedAspectEditorHost : testing::Test
{
    void SetUp() override { ASSERT_TRUE(editor.create(clapabi::windowApiX11, false)); }

    std::pair<std::uint32_t, std::uint32_t> adjusted(std::uint32_t width, std::uint32_t height)
    {
        EXPECT_TRUE(editor.adjustSize(width, height));
        return {width, height};
    }

    EditorOnlyProcessor processor;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    solkclap::EditorHost editor{processor, [this](std::uint32_t w, std::uint32_t h)
                                { resizeRequests.emplace_back(w, h); }};
};
} // namespace

TEST_F(FixedAspectEditorHost, HintsKeepTheAspect)
{
    EXPECT_TRUE(editor.canResize());
    clapabi::GuiResizeHints hints{};
    ASSERT_TRUE(editor.getResizeHints(hints));
    EXPECT_TRUE(hints.preserveAspectRatio);
    EXPECT_NEAR(static_cast<double>(hints.aspectRatioWidth) / hints.aspectRatioHeight, kAspect, 1e-3);
}

TEST_F(FixedAspectEditorHost, AdjustedSizesStayInsideTheLimitsAtEveryHostScale)
{
    const struct
    {
        double scale;
        std::uint32_t width, height;
        std::uint32_t minWidth, maxWidth;
    } cases[] = {
        {1.0, 3000, 100, 750, 2000},   {1.0, 10, 10, 750, 2000},      {1.0, 1200, 900, 750, 2000},
        {2.0, 1000, 1000, 1500, 4000}, {1.5, 5000, 5000, 1125, 3000}, {1.25, 1301, 500, 938, 2500},
        {1.25, 10, 10, 938, 2500},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(editor.setScale(c.scale));
        const auto [w, h] = adjusted(c.width, c.height);
        EXPECT_GE(w, c.minWidth) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_LE(w, c.maxWidth) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_NEAR(static_cast<double>(w) / h, kAspect, 0.02) << c.width << "x" << c.height;

        ASSERT_TRUE(editor.setSize(w, h));
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(editor.getSize(width, height));
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
    EXPECT_TRUE(resizeRequests.empty()) << "a size the host sets is not asked for again";
}

TEST_F(FixedAspectEditorHost, ASizeTheEditorCannotTakeExactlyIsRefusedAndChangesNothing)
{
    for (const double scale : {1.0, 1.25})
    {
        ASSERT_TRUE(editor.setScale(scale));
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(editor.getSize(width, height));
        for (const auto& [w, h] :
             {std::pair<std::uint32_t, std::uint32_t>{1234, 567}, {3000, 1017}, {10, 10}})
        {
            EXPECT_FALSE(editor.setSize(w, h)) << w << "x" << h << " at " << scale;
            std::uint32_t afterWidth = 0, afterHeight = 0;
            ASSERT_TRUE(editor.getSize(afterWidth, afterHeight));
            EXPECT_EQ(afterWidth, width);
            EXPECT_EQ(afterHeight, height);
        }
    }
}

TEST_F(FixedAspectEditorHost, AnEditorThatResizesItselfAsksTheHost)
{
    ASSERT_TRUE(editor.setScale(2.0));
    resizeRequests.clear();
    processor.getActiveEditor()->setSize(1200, 407);
    ASSERT_FALSE(resizeRequests.empty());
    EXPECT_EQ(resizeRequests.back(), std::make_pair(2400u, 814u));
}

// A host sets the size adjustSize answered; at any host scale, whatever size the editor had, that size is
// taken.
TEST_F(FixedAspectEditorHost, EveryAnsweredSizeIsTakenAtAnyHostScale)
{
    for (const double scale : {0.5, 0.8, 1.0, 1.1, 1.25, 1.333, 1.5, 1.75, 2.0, 2.5, 3.0})
    {
        ASSERT_TRUE(editor.setScale(scale));
        for (std::uint32_t width = 1; width < 7000; width += 13)
        {
            for (const std::uint32_t height : {width / 2, width / 3, width / 4})
            {
                const auto [w, h] = adjusted(width, height);
                ASSERT_TRUE(editor.setSize(w, h))
                    << width << "x" << height << " answered " << w << "x" << h << " at " << scale;
                std::uint32_t now[2] = {};
                ASSERT_TRUE(editor.getSize(now[0], now[1]));
                EXPECT_EQ(now[0], w);
                EXPECT_EQ(now[1], h);
            }
        }
    }
    EXPECT_TRUE(resizeRequests.empty()) << "a size the host sets is not asked for again";
}
