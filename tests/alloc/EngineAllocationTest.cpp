/*
 * Puts counting versions in place of the global allocation functions, and checks that a prepared
 * CompressorEngine processes 400 blocks of changing lengths and settings, with one and two
 * channels, without allocating. Counting starts only after prepare and the buffers are made, and
 * ends after reset and setOversampling(4), so those two calls must not allocate either.
 */
#include "engine/CompressorEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Every allocation of the program passes through here; while `counting` is set each one is counted.
namespace
{
bool counting = false;
long allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc of zero bytes may give null, which would read as a failure here, so a request for
    // zero asks for one.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a multiple of the alignment: 100 bytes at 64 round up to
    // 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
// Every pointer came from malloc or aligned_alloc, which free both release, so each form of delete
// ends the same way.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace solk
{

namespace
{

// Changes every setting in turn, so factor, mid/side, listen and delta reconfigurations, ratio crossfades,
// high-pass redesigns and bypass ramps all run while counting.
DspParams settingsForBlock(int32_t block)
{
    DspParams p;
    // Changes every 9 blocks, in turn 1, 2 and 4: blocks 0 to 8 use 1, 9 to 17 use 2, 18 to 26 use
    // 4.
    p.oversampling = (block / 9) % 3 == 0 ? 1 : ((block / 9) % 3 == 1 ? 2 : 4);
    p.ratioMode = (block / 4) % 5;
    p.colour = (block / 5) % 3;
    p.stereoMode = (block / 11) % 3;
    // In each 52 blocks listen is on for blocks 13 to 25 and delta for 26 to 38, never both at
    // once.
    p.scListen = (block / 13) % 4 == 1 ? 1 : 0;
    p.delta = (block / 13) % 4 == 2 ? 1 : 0;
    p.externalSidechain = (block / 7) % 2;
    p.scHpfHz = static_cast<float>((block / 6) % 4) * 60.0f;
    p.inputGainDb = static_cast<float>(block % 10) * 3.0f - 10.0f;
    p.attackMs = block % 2 == 0 ? 0.2f : 40.0f;
    p.releaseMs = block % 3 == 0 ? 40.0f : 1200.0f;
    p.mix = static_cast<float>(block % 5) * 0.25f;
    return p;
}

} // namespace

TEST(CompressorEngineAllocation, ProcessingNeverAllocates)
{
    for (const int32_t channelCount : {1, 2})
    {
        CompressorEngine engine;
        engine.prepare(44100.0, 256);
        engine.setParameters(settingsForBlock(0));
        // The lengths cycle through 256, 1, 77 and 600, so blocks shorter than, equal to and
        // longer than the 256 given to prepare are all processed.
        const int32_t blockLengths[] = {256, 1, 77, 600};
        std::vector<float> left(600), right(600), key(600);
        float* io[] = {left.data(), right.data()};
        const float* side[] = {key.data()};

        counting = true;
        for (int32_t block = 0; block < 400; ++block)
        {
            const int32_t n = blockLengths[block % 4];
            for (int32_t i = 0; i < n; ++i)
            {
                // The phase runs on across blocks, block * 600 + i, so each block gets fresh
                // samples.
                left[static_cast<size_t>(i)] = std::sin(0.05f * static_cast<float>(block * 600 + i));
                right[static_cast<size_t>(i)] = 0.5f * left[static_cast<size_t>(i)];
                key[static_cast<size_t>(i)] = left[static_cast<size_t>(i)];
            }
            // Bypass switches every 17 blocks, so its ramps start and end while counting.
            engine.bypassRequested = (block / 17) % 2 == 1 ? 1 : 0;
            engine.setParameters(settingsForBlock(block));
            engine.processBlock(io, channelCount, n, side, 1);
        }
        engine.reset();
        engine.setOversampling(4);
        counting = false;
        EXPECT_EQ(allocations, 0) << channelCount << " channels";
        // Reset so the next channel count is judged on its own.
        allocations = 0;
    }
}

} // namespace solk
