// Runs each multi-threaded scenario in turn inside one initialised framework. Built and run under
// ThreadSanitizer, which turns any report into a failing exit code.
#include "ThreadRuns.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const struct
    {
        const char* name;
        bool (*run)(double);
    } runs[] = {{"state", runStateThreads},
                {"processor", runProcessorThreads},
                {"clap", runClapThreads},
                {"settings", runSettingsThreads}};

    int failed = 0;
    for (const auto& run : runs)
    {
        const bool ok = run.run(3.0);
        std::printf("%s threads: %s\n", run.name, ok ? "done" : "FAILED");
        failed += ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
