// Runs a plug-in built against the official CLAP headers through the project's own ABI declarations: a
// wrong offset or size in ClapAbi.h shows up here as a wrong text, value or crash.
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// Each ZamPlugin test and the thread test load the module from this fixed path, and they fail at
// the loaded() check if it is not installed there.
constexpr const char* kZamPath = "/usr/lib/clap/ZamCompX2.clap";

// Each test gets a fresh module, host and instance. SetUp follows the CLAP order: the factory's
// createPlugin with the host's record, then init, then attaching the host. Only after that does it
// look up the params extension.
struct ZamPlugin : testing::Test
{
    void SetUp() override
    {
        // A fatal assertion here ends SetUp, and gtest then skips the test body. TearDown still
        // runs with plugin still null.
        ASSERT_TRUE(module.loaded()) << module.error();
        const auto* descriptor = module.descriptor();
        ASSERT_NE(descriptor, nullptr);
        // The factory and the descriptor are read through the project's own struct layout, so a
        // wrong offset here calls or reads the wrong member.
        plugin = module.factory->createPlugin(module.factory, host.record(), descriptor->id);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->init(plugin));
        host.attach(plugin);
        // Every later params call goes through this table as ClapAbi.h declares it, so the table's
        // layout is what these tests check.
        params = extensionOf<clapabi::PluginParams>(plugin, clapabi::extParams);
        ASSERT_NE(params, nullptr);
    }

    void TearDown() override
    {
        // The plugin is null when SetUp stopped before creation, so destroy runs only on an
        // instance the factory returned.
        if (plugin != nullptr)
            plugin->destroy(plugin);
    }

    // Walks the parameters with count and getInfo until the name matches exactly, case included.
    // With no match it adds a non-fatal failure and returns a value-initialised info, so the test
    // goes on with that info's id and range.
    clapabi::ParamInfo infoNamed(const std::string& name)
    {
        for (std::uint32_t i = 0; i < params->count(plugin); ++i)
        {
            clapabi::ParamInfo info{};
            if (params->getInfo(plugin, i, &info) && name == info.name)
                return info;
        }
        ADD_FAILURE() << "no parameter " << name;
        return {};
    }

    ClapModule module{kZamPath};
    ClapTestHost host;
    const clapabi::Plugin* plugin = nullptr;
    const clapabi::PluginParams* params = nullptr;
};
} // namespace

TEST_F(ZamPlugin, DescriptorReadsThroughOurLayout)
{
    const auto* d = module.descriptor();
    EXPECT_TRUE(clapabi::isCompatible(d->clapVersion));
    EXPECT_STREQ(d->name, "ZamCompX2");
    EXPECT_STREQ(d->vendor, "Damien Zammit");
    ASSERT_NE(d->features, nullptr);
    ASSERT_NE(d->features[0], nullptr);
    EXPECT_EQ(plugin->desc, d);
    EXPECT_EQ(module.factory->getPluginCount(module.factory), 1u);
}

TEST_F(ZamPlugin, ParameterInfoTextsAndValues)
{
    const auto count = params->count(plugin);
    ASSERT_GT(count, 5u);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        clapabi::ParamInfo info{};
        ASSERT_TRUE(params->getInfo(plugin, i, &info));
        EXPECT_GT(std::strlen(info.name), 0u);
        // A name shorter than nameSize shows that the text ended inside the fixed array where
        // ClapAbi.h places it.
        EXPECT_LT(std::strlen(info.name), clapabi::nameSize);
        EXPECT_LE(info.minValue, info.defaultValue) << info.name;
        EXPECT_LE(info.defaultValue, info.maxValue) << info.name;
        // Starts far outside any range, so a getValue that returns true without writing fails the
        // range check below.
        double value = -1e9;
        ASSERT_TRUE(params->getValue(plugin, info.id, &value));
        EXPECT_TRUE(value >= info.minValue && value <= info.maxValue) << info.name << " = " << value;
        // Only success is checked here, not the text itself; the buffer's full size is passed as
        // its capacity.
        char text[64] = {};
        EXPECT_TRUE(params->valueToText(plugin, info.id, info.defaultValue, text, sizeof(text))) << info.name;
    }
    const auto ratio = infoNamed("Ratio");
    EXPECT_DOUBLE_EQ(ratio.minValue, 1.0);
    EXPECT_DOUBLE_EQ(ratio.maxValue, 20.0);
    EXPECT_TRUE(ratio.flags & clapabi::paramIsAutomatable);
    EXPECT_TRUE(infoNamed("Gain Reduction").flags & clapabi::paramIsReadonly); // a meter
}

TEST_F(ZamPlugin, AudioPortsAndProcessingWithAParameterEvent)
{
    const auto* ports = extensionOf<clapabi::PluginAudioPorts>(plugin, clapabi::extAudioPorts);
    ASSERT_NE(ports, nullptr);
    // Passing true asks for input ports: a stereo main input and a mono sidechain.
    ASSERT_EQ(ports->count(plugin, true), 2u);
    clapabi::AudioPortInfo main{}, sidechain{};
    ASSERT_TRUE(ports->get(plugin, 0, true, &main));
    EXPECT_STREQ(main.name, "Audio Input");
    EXPECT_EQ(main.channelCount, 2u);
    EXPECT_TRUE(main.flags & clapabi::audioPortIsMain);
    // The main input pairs in place with output port 0. The sidechain has invalidId, so it has no
    // in-place partner.
    EXPECT_EQ(main.inPlacePair, 0u);
    ASSERT_TRUE(ports->get(plugin, 1, true, &sidechain));
    EXPECT_STREQ(sidechain.name, "Sidechain Input");
    EXPECT_EQ(sidechain.channelCount, 1u);
    EXPECT_EQ(sidechain.flags & clapabi::audioPortIsMain, 0u);
    EXPECT_EQ(sidechain.inPlacePair, clapabi::invalidId);

    // Activates at 48 kHz with 1 to 512 frames per block, and the block below uses the whole 512.
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
    ASSERT_TRUE(plugin->startProcessing(plugin));
    const auto threshold = infoNamed("Threshold");
    AudioBlock block(512, 2, sidechain.channelCount);
    // A sine of amplitude 0.5, stepping 0.05 radians per sample, on both main channels, so silence
    // at the output cannot come from the input.
    for (std::uint32_t i = 0; i < block.frames; ++i)
        block.inputs[0][i] = block.inputs[1][i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    EventList events;
    // Threshold goes to its minimum. Reading that exact value back below shows that the event's
    // fields were read at the right offsets.
    events.paramValue(threshold.id, threshold.minValue);
    EventSink sink;
    const auto process = block.process(events.input(), sink.output());
    // Only processError fails the test; any other status is accepted.
    EXPECT_NE(plugin->process(plugin, &process), clapabi::processError);

    double value = 0.0;
    ASSERT_TRUE(params->getValue(plugin, threshold.id, &value));
    EXPECT_DOUBLE_EQ(value, threshold.minValue);
    double energy = 0.0;
    // Every sample must be finite, and a sum of squares above zero rules out silent output.
    for (float sample : block.outputs[0])
    {
        ASSERT_TRUE(std::isfinite(sample));
        energy += sample * sample;
    }
    EXPECT_GT(energy, 0.0);
    plugin->stopProcessing(plugin);
    plugin->deactivate(plugin);
}

// The thread rules the project's plug-in follows, seen on a plug-in built against the official headers:
// created on a worker thread, then initialised and used on the main thread.
TEST(ZamThreads, CreatedOnAWorkerThreadAndInitialisedOnTheMainThread)
{
    ClapModule module{kZamPath};
    ASSERT_TRUE(module.loaded()) << module.error();
    ClapTestHost host;
    const clapabi::Plugin* plugin = nullptr;
    // The join both orders creation before init and makes the worker's write to plugin visible to
    // this thread.
    std::thread worker(
        [&]
        { plugin = module.factory->createPlugin(module.factory, host.record(), module.descriptor()->id); });
    worker.join();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    host.attach(plugin);
    const auto* params = extensionOf<clapabi::PluginParams>(plugin, clapabi::extParams);
    ASSERT_NE(params, nullptr);
    EXPECT_GT(params->count(plugin), 5u);
    plugin->destroy(plugin);
}

// The editor's size calls through our layout: its editor has a fixed size, so a size the host asks for is
// refused and leaves the window as it was, as the project's plug-in does for a size it cannot take exactly.
TEST_F(ZamPlugin, EditorSizeCallsReadThroughOurLayout)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (with-x-display.sh)";
    const auto* gui = extensionOf<clapabi::PluginGui>(plugin, clapabi::extGui);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->isApiSupported(plugin, clapabi::windowApiX11, false));
    ASSERT_TRUE(gui->create(plugin, clapabi::windowApiX11, false));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->getSize(plugin, &width, &height));
    EXPECT_GT(width, 100u);
    EXPECT_GT(height, 50u);
    EXPECT_FALSE(gui->canResize(plugin));
    // Asks for 1234 by 567. Both adjustSize and setSize must refuse, and getSize must then still
    // report the first size.
    std::uint32_t askedWidth = 1234, askedHeight = 567;
    EXPECT_FALSE(gui->adjustSize(plugin, &askedWidth, &askedHeight));
    EXPECT_FALSE(gui->setSize(plugin, 1234, 567));
    std::uint32_t afterWidth = 0, afterHeight = 0;
    ASSERT_TRUE(gui->getSize(plugin, &afterWidth, &afterHeight));
    EXPECT_EQ(afterWidth, width);
    EXPECT_EQ(afterHeight, height);
    gui->destroy(plugin);
}
