// The main thread's cost of open editors: painting eight editors with moving knobs, at one scale and at
// eight scales; opening one editor (construction and first paint) at 1x and 2x; the memory eight editors at
// eight scales keep. Every editor is the real SolkEditor on a real processor, painted into an image.
#include "editor/AssetStore.h"
#include "editor/SolkEditor.h"
#include "processor/SolkProcessor.h"
#include "services/Settings.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace
{
const char* const knobIDs[] = {"input", "ratio", "punch", "release", "output", "mix"};

struct OpenEditor
{
    explicit OpenEditor(float uiScale)
        : processor(std::make_unique<SolkProcessor>()), editor(std::make_unique<SolkEditor>(*processor))
    {
        editor->applyUiScale(uiScale, false);
        canvas = juce::Image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paint();
    }

    void paint()
    {
        juce::Graphics g(canvas);
        editor->paintEntireComponent(g, true);
    }

    void move(float value)
    {
        for (const char* id : knobIDs)
            processor->apvts.getParameter(id)->setValueNotifyingHost(value);
    }

    std::unique_ptr<SolkProcessor> processor;
    std::unique_ptr<SolkEditor> editor;
    juce::Image canvas;
};

const std::vector<float> eightScales = {0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f};

// 0: the eight scales, one editor at each; else all eight at this scale in percent.
std::vector<float> scalesFor(int set)
{
    return set == 0 ? eightScales : std::vector<float>(8, (float)set / 100.0f);
}

// Each editor's knobs at their own place, a little further on every frame.
float knobValue(int frame, size_t editor)
{
    return (float)((frame * 3 + (int)editor * 17) % 128) / 127.0f;
}

std::vector<std::unique_ptr<OpenEditor>> openEight(int set)
{
    std::vector<std::unique_ptr<OpenEditor>> editors;
    for (const float scale : scalesFor(set))
        editors.push_back(std::make_unique<OpenEditor>(scale));
    return editors;
}

void paintFrame(std::vector<std::unique_ptr<OpenEditor>>& editors, int frame)
{
    for (size_t i = 0; i < editors.size(); ++i)
    {
        editors[i]->move(knobValue(frame, i));
        editors[i]->paint();
    }
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;
}

// Argument: 0 for one editor at each of the eight scales, else all eight at that scale in percent. The
// editors have been open a while: every knob frame has been shown once.
void BM_PaintEightEditors(benchmark::State& state)
{
    AssetStore::clearCaches();
    auto editors = openEight((int)state.range(0));
    for (int frame = 0; frame < 128; ++frame)
        paintFrame(editors, frame);

    int frame = 0;
    const auto before = AssetStore::instance().counters();
    for (auto _ : state)
        paintFrame(editors, frame++);
    const auto after = AssetStore::instance().counters();
    state.counters["decodes"] =
        benchmark::Counter((double)(after.decodes - before.decodes), benchmark::Counter::kAvgIterations);
    state.counters["resamples"] =
        benchmark::Counter((double)(after.resamples - before.resamples), benchmark::Counter::kAvgIterations);
    state.counters["editor_frame"] = benchmark::Counter(
        (double)editors.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintEightEditors)
    ->Arg(0)
    ->Arg(75)
    ->Arg(90)
    ->Arg(100)
    ->Arg(110)
    ->Arg(125)
    ->Arg(150)
    ->Arg(175)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

// Arguments: the UI scale in percent, and whether another editor at that scale is open already (its
// pictures cached) or the caches are empty.
void BM_OpenEditor(benchmark::State& state)
{
    const float scale = (float)state.range(0) / 100.0f;
    const bool another = state.range(1) != 0;
    AssetStore::clearCaches();
    SolkProcessor processor;
    std::unique_ptr<OpenEditor> other = another ? std::make_unique<OpenEditor>(scale) : nullptr;
    for (auto _ : state)
    {
        if (!another)
        {
            state.PauseTiming();
            AssetStore::clearCaches();
            state.ResumeTiming();
        }
        auto editor = std::make_unique<SolkEditor>(processor);
        editor->applyUiScale(scale, false);
        juce::Image canvas(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g(canvas);
            editor->paintEntireComponent(g, true);
        }
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditor)
    ->Args({100, 0})
    ->Args({200, 0})
    ->Args({100, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

// Run alone for a meaningful peak: eight editors open a while with moving knobs. Argument as for painting.
void BM_EightEditorsMemory(benchmark::State& state)
{
    AssetStore::clearCaches();
    for (auto _ : state)
    {
        auto editors = openEight((int)state.range(0));
        for (int frame = 0; frame < 256; ++frame)
            paintFrame(editors, frame);
        AssetStore::instance().prepareLeased(1.0e9);
        state.counters["cached_MB"] = (double)AssetStore::instance().cachedBytes() / (1024.0 * 1024.0);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_EightEditorsMemory)->Arg(0)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    orbel::settings::get()->setValue("checkForUpdates", false);
    orbel::settings::get()->setValue("quickStartAtStartup", false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
