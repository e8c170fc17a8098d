/*
 * Checks what a host sees of SOLK through CLAP before and after it creates the plug-in. It covers
 * the versions and strings of the entry and the descriptor, the refusal of ids the factory does
 * not know, the audio and note ports and the port configurations, and when extensions start to
 * answer. Each test gets the module from SolkInstance::module(). Plug-ins come either from
 * SolkInstance or from createPlugin with a ClapTestHost.
 */
#include "SolkInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

TEST(SolkClap, DescriptorAndVersion)
{
    auto& module = SolkInstance::module();
    ASSERT_TRUE(module.loaded()) << module.error();
    EXPECT_EQ(module.entry->clapVersion.major, 1u);
    EXPECT_EQ(module.entry->clapVersion.minor, 2u);
    ASSERT_EQ(module.factory->getPluginCount(module.factory), 1u);
    // The factory has one plug-in, so index 1 is past the end and gives no descriptor.
    EXPECT_EQ(module.descriptor(1), nullptr);

    const auto* d = module.descriptor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->clapVersion.major, 1u);
    EXPECT_EQ(d->clapVersion.minor, 2u);
    EXPECT_STREQ(d->id, "com.orbeldsp.solk");
    EXPECT_STREQ(d->name, "SOLK");
    EXPECT_STREQ(d->vendor, "Orbel DSP");
    EXPECT_STREQ(d->version, "1.0.1");
    EXPECT_STREQ(d->description, "Warm Character Compressor");
    std::vector<std::string> features;
    // features is a list ended by a null pointer.
    for (auto* f = d->features; *f != nullptr; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "compressor", "stereo"}));
    EXPECT_EQ(module.entry->getFactory("clap.no-such-factory"), nullptr);
}

TEST(SolkClap, WrongIdIsRefusedWithOneLine)
{
    auto& module = SolkInstance::module();
    ASSERT_TRUE(module.loaded()) << module.error();
    ClapTestHost host;
    // The ids differ by a suffix, by being empty and by case only, so only an exact,
    // case-sensitive match is accepted.
    for (const char* id : {"com.orbeldsp.solk2", "", "COM.ORBELDSP.SOLK"})
    {
        testing::internal::CaptureStderr();
        const auto* plugin = module.factory->createPlugin(module.factory, host.record(), id);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plugin, nullptr) << id;
        // Each refusal writes exactly one line to stderr, and that line quotes the id asked for,
        // the empty id as a bare pair of quotes.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(std::string("\"") + id + "\""), std::string::npos) << err;
    }
}

TEST(SolkClap, PortsAsAHostSeesThem)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    const auto* ports = extensionOf<clapabi::PluginAudioPorts>(solk.plugin, clapabi::extAudioPorts);
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(ports->count(solk.plugin, true), 2u);
    ASSERT_EQ(ports->count(solk.plugin, false), 1u);
    const struct
    {
        bool input;
        std::uint32_t index;
        const char* name;
        bool main;
    } cases[] = {{true, 0, "Input", true}, {true, 1, "Sidechain", false}, {false, 0, "Output", true}};
    for (const auto& c : cases)
    {
        clapabi::AudioPortInfo info{};
        ASSERT_TRUE(ports->get(solk.plugin, c.index, c.input, &info));
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ((info.flags & clapabi::audioPortIsMain) != 0, c.main) << c.name;
        EXPECT_EQ(info.channelCount, 2u) << c.name;
        EXPECT_STREQ(info.portType, clapabi::portStereo) << c.name;
        EXPECT_EQ(info.inPlacePair, c.main ? 0u : clapabi::invalidId) << c.name;
    }

    const auto* configs =
        extensionOf<clapabi::PluginAudioPortsConfig>(solk.plugin, clapabi::extAudioPortsConfig);
    ASSERT_NE(configs, nullptr);
    ASSERT_EQ(configs->count(solk.plugin), 2u);
    clapabi::AudioPortsConfig mono{};
    // Configuration index 1 is the mono one; selecting it by its id also makes the sidechain input
    // a single channel.
    ASSERT_TRUE(configs->get(solk.plugin, 1, &mono));
    EXPECT_STREQ(mono.name, "Mono");
    EXPECT_EQ(mono.mainInputChannelCount, 1u);
    EXPECT_STREQ(mono.mainOutputPortType, clapabi::portMono);
    ASSERT_TRUE(configs->select(solk.plugin, mono.id));
    clapabi::AudioPortInfo sidechain{};
    ASSERT_TRUE(ports->get(solk.plugin, 1, true, &sidechain));
    EXPECT_EQ(sidechain.channelCount, 1u);
    // An id that names no configuration is refused.
    EXPECT_FALSE(configs->select(solk.plugin, 77));

    // A mono block in the mono configuration.
    ASSERT_TRUE(solk.plugin->activate(solk.plugin, 48000.0, 1, 64));
    EXPECT_FALSE(configs->select(solk.plugin, 0)) << "only while inactive";
    AudioBlock block(64, 1, 1);
    // Fills the one input channel with 0.25 for all 64 frames; the last output frame must come out
    // finite.
    for (std::uint32_t i = 0; i < block.frames; ++i)
        block.inputs[0][i] = 0.25f;
    const auto process = block.process(nullptr, nullptr);
    EXPECT_EQ(solk.plugin->process(solk.plugin, &process), clapabi::processContinue);
    EXPECT_TRUE(std::isfinite(block.outputs[0][63]));
    solk.plugin->deactivate(solk.plugin);

    const auto* notes = extensionOf<clapabi::PluginNotePorts>(solk.plugin, clapabi::extNotePorts);
    ASSERT_NE(notes, nullptr);
    // One note input that lists MIDI among its dialects, and no note output.
    ASSERT_EQ(notes->count(solk.plugin, true), 1u);
    EXPECT_EQ(notes->count(solk.plugin, false), 0u);
    clapabi::NotePortInfo midi{};
    ASSERT_TRUE(notes->get(solk.plugin, 0, true, &midi));
    EXPECT_TRUE(midi.supportedDialects & clapabi::noteDialectMidi);
}

// A host may ask for extensions as soon as the plug-in exists; until init they are not there to ask for.
TEST(SolkClap, ExtensionsAnswerOnlyAfterInit)
{
    auto& module = SolkInstance::module();
    ASSERT_TRUE(module.loaded()) << module.error();
    ClapTestHost host;
    // Made straight from the factory rather than through SolkInstance, so its extensions can be
    // asked for before init.
    const auto* plugin = module.factory->createPlugin(module.factory, host.record(), module.descriptor()->id);
    ASSERT_NE(plugin, nullptr);
    const char* const offered[] = {
        clapabi::extAudioPorts,   clapabi::extAudioPortsConfig, clapabi::extNotePorts, clapabi::extParams,
        clapabi::extState,        clapabi::extLatency,          clapabi::extRender,    clapabi::extGui,
        clapabi::extTimerSupport, clapabi::extPosixFdSupport};

    for (const char* id : offered)
        EXPECT_EQ(plugin->getExtension(plugin, id), nullptr) << id << " before init";
    ASSERT_TRUE(plugin->init(plugin));
    host.attach(plugin);
    // After init, every offered extension answers, and an unknown id still gives null.
    for (const char* id : offered)
        EXPECT_NE(plugin->getExtension(plugin, id), nullptr) << id << " after init";
    EXPECT_EQ(plugin->getExtension(plugin, "clap.no-such-extension"), nullptr);
    // The test made this plug-in itself, so it destroys it itself.
    plugin->destroy(plugin);
}
