// The CLAP module's process() must not allocate: this program replaces the C allocator, so every
// allocation of the loaded module passes through here, and counts those made on the test's own thread
// while it plays the host's audio thread.
#include "SolkInstance.h"

#include <cmath>
#include <cstddef>

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
}

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void count()
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
    void* malloc(std::size_t size)
    {
        count();
        return __libc_malloc(size);
    }
    void* calloc(std::size_t n, std::size_t size)
    {
        count();
        return __libc_calloc(n, size);
    }
    void* realloc(void* p, std::size_t size)
    {
        count();
        return __libc_realloc(p, size);
    }
    void* memalign(std::size_t alignment, std::size_t size)
    {
        count();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        count();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        count();
        *out = __libc_memalign(alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }
}

namespace
{
// Runs blocks with parameter events, MIDI, a sidechain and a change made by the plug-in itself (a restored
// state) waiting to go out; returns the allocations counted in the last rounds.
long allocationsWhileProcessing(SolkInstance& solk)
{
    AudioBlock block(256, 2, 2);
    const auto outputId = solk.info("Output").id;
    const auto osId = solk.info("Oversampling").id;
    long counted = 0;
    for (int round = 0; round < 60; ++round)
    {
        EventList events;
        events.paramValue(outputId, (round % 7) - 3.0, 3);
        events.paramValue(osId, round % 3, 100); // switching factors
        events.midi(0xB0, 20, static_cast<std::uint8_t>(round), 17);
        EventSink sink;
        sink.events.reserve(64);
        for (auto& channel : block.inputs)
            for (std::uint32_t i = 0; i < block.frames; ++i)
                channel[i] = 0.3f * std::sin(0.01f * static_cast<float>(i + round));
        const auto process = block.process(events.input(), sink.output());

        const bool measured = round >= 20; // first blocks may set up lazily
        allocations = 0;
        counting = measured;
        solk.plugin->process(solk.plugin, &process);
        counting = false;
        if (measured)
            counted += allocations;
    }
    return counted;
}
} // namespace

TEST(ClapProcessAllocation, ProcessAllocatesNothing)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    // The counter sees the module's allocations: activating allocates its buffers.
    allocations = 0;
    counting = true;
    const bool activated = solk.plugin->activate(solk.plugin, 48000.0, 1, 256);
    counting = false;
    ASSERT_TRUE(activated);
    ASSERT_GT(allocations, 0);
    solk.plugin->startProcessing(solk.plugin);
    EXPECT_EQ(allocationsWhileProcessing(solk), 0);
    solk.plugin->stopProcessing(solk.plugin);
    solk.plugin->deactivate(solk.plugin);
}
