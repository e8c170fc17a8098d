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

std::vector<float> scalesFor(int set)
{
    switch (set)
    {
    case 0:
        return std::vector<float>(8, 1.0f);
    case 1:
        return std::vector<float>(8, 1.25f);
    case 2:
        return std::vector<float>(8, 1.5f);
    default:
        return {0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f};
    }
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

// Arguments: the scale set (0: all at 1x, 1: all at 1.25x, 2: all at 1.5x, 3: eight scales from 0.75x
// to 2x). The editors have been open a while: every knob frame has been shown once.
void BM_PaintEightEditors(benchmark::State& state)
{
    AssetStore::clearCaches();
    auto editors = openEight((int)state.range(0));
    for (int frame = 0; frame < 128; ++frame)
        paintFrame(editors, frame);

    int frame = 0;
    for (auto _ : state)
        paintFrame(editors, frame++);
    state.counters["editor_frame"] = benchmark::Counter(
        (double)editors.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintEightEditors)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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

// Run alone for a meaningful peak: eight editors at eight scales, open a while with moving knobs.
void BM_EightEditorsMemory(benchmark::State& state)
{
    AssetStore::clearCaches();
    for (auto _ : state)
    {
        auto editors = openEight(3);
        for (int frame = 0; frame < 256; ++frame)
            paintFrame(editors, frame);
        AssetStore::instance().prepareLeased(1.0e9);
        state.counters["cached_MB"] = (double)AssetStore::instance().cachedBytes() / (1024.0 * 1024.0);
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_EightEditorsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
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
