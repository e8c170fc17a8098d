/*
 * Checks how the plug-in's state save and load answer a host. A ByteStream serves as the host's
 * input and output stream, handing bytes over in chunks or misbehaving on request, and the helpers
 * save, load, and frame texts in the framework's binary XML. The tests restore a state written by
 * the VST3 build and round-trip it, and refuse bad streams and hostile or oversized texts without
 * changing any parameter while logging each refusal. They also check that cut states and states
 * full of unknown entries are answered exactly as the processor took them.
 */
#include "SolkInstance.h"
#include "tests/support/HostileXml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// A host's stream: reads hand out at most chunk bytes; misbehaviours on request.
struct ByteStream
{
    // Reads consume these bytes from position onward, and writes append to them.
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    // Caps every single read and write. The 1 MiB default hands ordinary states over in one call,
    // while a small chunk makes the plug-in loop over partial transfers.
    std::size_t chunk = 1 << 20;
    bool endless = false;    // never reaches its end
    bool overclaims = false; // claims more than was asked for
    // Reads answer -1 and writes answer 0 bytes taken.
    bool fails = false;

    clapabi::InputStream input()
    {
        return {this,
                [](const clapabi::InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t
                {
                    // The lambda captures nothing, so it reaches its stream through ctx, which the
                    // first member of the braced value sets to this.
                    auto& self = *static_cast<ByteStream*>(s->ctx);
                    if (self.fails)
                        return -1;
                    // Claims more than the buffer holds without writing anything: asked for 64
                    // bytes, it answers 164.
                    if (self.overclaims)
                        return static_cast<std::int64_t>(size + 100);
                    if (self.endless)
                    {
                        // Fills every request and never answers 0, so a reader that loops until
                        // the end of the stream would never stop.
                        std::memset(buffer, 'x', static_cast<std::size_t>(size));
                        return static_cast<std::int64_t>(size);
                    }
                    // The smallest of the request, the chunk and what is left. With 250 bytes
                    // left, a chunk of 100 and a request of 4096, reads give 100, 100 and 50, then
                    // 0 to mark the end.
                    const auto n = std::min<std::size_t>(
                        {static_cast<std::size_t>(size), self.chunk, self.bytes.size() - self.position});
                    std::memcpy(buffer, self.bytes.data() + self.position, n);
                    self.position += n;
                    return static_cast<std::int64_t>(n);
                }};
    }

    clapabi::OutputStream output()
    {
        return {this,
                [](const clapabi::OutputStream* s, const void* buffer, std::uint64_t size) -> std::int64_t
                {
                    auto& self = *static_cast<ByteStream*>(s->ctx);
                    if (self.fails)
                        return 0;
                    // Takes at most chunk bytes, so the saver must resend the rest. With a chunk
                    // of 7, a 20-byte write is answered 7 and must go on from byte 7.
                    const auto n = std::min<std::size_t>(static_cast<std::size_t>(size), self.chunk);
                    const auto* b = static_cast<const std::uint8_t*>(buffer);
                    self.bytes.insert(self.bytes.end(), b, b + n);
                    return static_cast<std::int64_t>(n);
                }};
    }
};

const clapabi::PluginState& stateOf(const SolkInstance& solk)
{
    return *extensionOf<clapabi::PluginState>(solk.plugin, clapabi::extState);
}

// The framework's binary XML: a magic number, the text's length, the text and a terminating zero.
std::string frameworkXml(const std::string& xml)
{
    // Two 32-bit words in the machine's byte order: the magic, then the text's length counting its
    // terminating zero ("<a/>" gives 5). The framing adds 8 + 1 = 9 bytes in all.
    const std::uint32_t header[2] = {0x21324356u, static_cast<std::uint32_t>(xml.size() + 1)};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof(header));
    return bytes + xml + '\0';
}

// Splits each line at its first tab into a parameter name and its expected text. Lines without a
// tab are skipped, and the text may hold further tabs.
std::vector<std::pair<std::string, std::string>> readTexts(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> texts;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            texts.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return texts;
}
} // namespace

TEST(SolkClapState, RestoresTheVst3ModulesStateAndRoundTrips)
{
    const std::string folder = SOLK_EXCHANGE_DIR;
    std::ifstream blobFile(folder + "/vst3-state.bin", std::ios::binary);
    ASSERT_TRUE(blobFile) << "the host test writes the VST3 state first";
    ByteStream vst3;
    vst3.bytes.assign(std::istreambuf_iterator<char>(blobFile), {});
    // The load must assemble the state from many reads of at most 100 bytes.
    vst3.chunk = 100; // the host hands the state out in pieces
    const auto texts = readTexts(folder + "/vst3-texts.txt");
    // At least 15 rows are needed, because both checking loops index texts 0 to 14.
    ASSERT_GE(texts.size(), 15u);

    ByteStream saved;
    saved.chunk = 7; // and takes it in pieces
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        auto input = vst3.input();
        ASSERT_TRUE(stateOf(solk).load(solk.plugin, &input));
        for (std::size_t i = 0; i < 15; ++i)
            EXPECT_EQ(solk.currentText(texts[i].first), texts[i].second) << texts[i].first;
        EXPECT_EQ(solk.currentText("Output"), "+6.0 dB");
        auto output = saved.output();
        ASSERT_TRUE(stateOf(solk).save(solk.plugin, &output));
    }
    // A new instance loads what was saved in 7-byte pieces, so the round trip must give back the
    // same 15 texts.
    SolkInstance fresh;
    ASSERT_TRUE(fresh.ok());
    auto input = saved.input();
    ASSERT_TRUE(stateOf(fresh).load(fresh.plugin, &input));
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(fresh.currentText(texts[i].first), texts[i].second) << texts[i].first;
}

TEST(SolkClapState, BadStreamsAreRefusedAndChangeNothing)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    // Every refused case must leave Output at this value, shown as "+3.0 dB".
    solk.flushValue("Output", 3.0);
    const struct
    {
        const char* what;
        bool endless, overclaims, fails;
        std::string bytes;
    } cases[] = {
        {"endless", true, false, false, {}},
        {"overclaims", false, true, false, {}},
        {"fails", false, false, true, {}},
        {"empty", false, false, false, {}},
        {"another plug-in's text", false, false, false, "threshold=-20;ratio=4"},
        {"another plug-in's framework XML", false, false, false, frameworkXml("<OTHER output=\"-6\"/>")},
    };
    for (const auto& c : cases)
    {
        ByteStream stream;
        stream.bytes.assign(c.bytes.begin(), c.bytes.end());
        stream.endless = c.endless;
        stream.overclaims = c.overclaims;
        stream.fails = c.fails;
        auto input = stream.input();
        // The empty stream and states in another format must fail as well, not load as defaults.
        EXPECT_FALSE(stateOf(solk).load(solk.plugin, &input)) << c.what;
        EXPECT_EQ(solk.currentText("Output"), "+3.0 dB") << c.what;
    }

    ByteStream refusing;
    refusing.fails = true; // takes no bytes: saving must stop, not spin
    auto output = refusing.output();
    EXPECT_FALSE(stateOf(solk).save(solk.plugin, &output));
}

TEST(SolkClapState, LoadingTellsTheHostTheNewValues)
{
    ByteStream saved;
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        solk.flushValue("Mix", 25.0);
        auto output = saved.output();
        ASSERT_TRUE(stateOf(solk).save(solk.plugin, &output));
    }
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    auto input = saved.input();
    ASSERT_TRUE(stateOf(solk).load(solk.plugin, &input));
    // Loading must ask the host for a flush. That flush, with no incoming events, then reports Mix
    // as a value event of 25.
    EXPECT_GT(solk.host.flushRequests, 0);
    EventSink sink;
    solk.params->flush(solk.plugin, nullptr, sink.output());
    const auto mixId = solk.info("Mix").id;
    const auto mix = std::find_if(sink.events.begin(), sink.events.end(),
                                  [&](const EventSink::Event& e) { return e.paramId == mixId; });
    ASSERT_NE(mix, sink.events.end());
    EXPECT_EQ(mix->type, clapabi::eventParamValue);
    EXPECT_DOUBLE_EQ(mix->value, 25.0);
}

namespace
{
// Saves through a stream with the default 1 MiB chunk, expects success, and returns the bytes as a
// string.
std::string savedState(SolkInstance& solk)
{
    ByteStream saved;
    auto output = saved.output();
    EXPECT_TRUE(stateOf(solk).save(solk.plugin, &output));
    return {saved.bytes.begin(), saved.bytes.end()};
}

bool load(SolkInstance& solk, const std::string& bytes)
{
    ByteStream stream;
    stream.bytes.assign(bytes.begin(), bytes.end());
    auto input = stream.input();
    return stateOf(solk).load(solk.plugin, &input);
}

std::string repeated(const std::string& text, int times)
{
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Wraps children in a SOLK root that also carries mix = 10, so a state that is taken shows Mix as
// "10 %".
std::string solkXml(const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOLK stateVersion=\"1\" presetName=\"Host\">" +
           children + "<PARAM id=\"mix\" value=\"10\"/><MIDI/></SOLK>";
}

// The whole log file under HOME, or empty when HOME is unset or the file is missing. Callers
// compare sizes before and after a load to keep only what that load appended.
std::string logText()
{
    const char* home = std::getenv("HOME");
    std::ifstream file(std::string(home != nullptr ? home : "") + "/.config/Orbel DSP/SOLK/logs/solk.log");
    return {std::istreambuf_iterator<char>(file), {}};
}
} // namespace

// Each state the processor refuses is a failed load for the host, and nothing the host hands over is parsed
// without bounds: 100,000 nested elements would exhaust the stack of a recursive parser.
TEST(SolkClapState, RefusedStatesAreReportedAsFailedLoads)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    solk.flushValue("Mix", 80.0);
    const std::string good = savedState(solk);
    const std::string nested = repeated("<a>", 100000) + repeated("</a>", 100000);
    // Sixteen PARAM levels inside the root exceed the depth bound, while the fourteen levels
    // loaded below are taken.
    const std::string deep = repeated("<PARAM id=\"u\">", 16) + repeated("</PARAM>", 16);
    // One text of 1 MiB pushes the framed state past 1048576 bytes.
    const std::string padding = "<PARAM id=\"pad\" text=\"" + std::string(1 << 20, 'p') + "\"/>";
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"100,000 nested elements", frameworkXml(solkXml(nested)), "nested deeper than 16"},
        {"nesting deeper than 16", frameworkXml(solkXml(deep)), "nested deeper than 16"},
        {"over 1 MiB", frameworkXml(solkXml(padding)), "larger than 1048576 bytes"},
        {"a document type",
         frameworkXml("<!DOCTYPE SOLK [<!ENTITY ten \"10\">]><SOLK presetName=\"Host\"><PARAM id=\"mix\" "
                      "value=\"&ten;\"/><MIDI/></SOLK>"),
         "document type"},
        {"bytes after the state", good + "junk", "bytes after the text"},
    };
    for (const auto& c : cases)
    {
        const auto logBefore = logText().size();
        EXPECT_FALSE(load(solk, c.bytes)) << c.what;
        EXPECT_EQ(solk.currentText("Mix"), "80 %") << c.what;
        const auto logged = logText().substr(logBefore);
        // The logged count is the whole framed size: good + "junk" is logged as the good state's
        // size plus 4.
        EXPECT_NE(logged.find("Refused a host state of " + std::to_string(c.bytes.size()) + " bytes"),
                  std::string::npos)
            << c.what << ": " << logged;
        EXPECT_NE(logged.find(c.reason), std::string::npos) << c.what << ": " << logged;
    }

    // The same states within the bounds are taken.
    EXPECT_TRUE(
        load(solk, frameworkXml(solkXml(repeated("<PARAM id=\"u\">", 14) + repeated("</PARAM>", 14)))));
    EXPECT_EQ(solk.currentText("Mix"), "10 %");
    EXPECT_TRUE(load(solk, good));
    EXPECT_EQ(solk.currentText("Mix"), "80 %");
}

// Hostile texts inside a well-framed state: each is a failed load that changes nothing, is logged, and the
// host lives on to load a good state.
TEST(SolkClapState, HostileStateTextsAreRefusedAndTheHostLives)
{
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    solk.flushValue("Mix", 80.0);
    const std::string good = savedState(solk);
    // 8 header bytes plus the terminating zero. Capping the hostile texts at 2^20 − 9 bytes keeps
    // every framed text within 1 MiB.
    constexpr std::size_t framingBytes = 9;
    for (const auto& row : hostilexml::hostileXmlTexts("SOLK", (1u << 20) - framingBytes))
    {
        const auto bytes = frameworkXml(row.text);
        const auto logBefore = logText().size();
        EXPECT_FALSE(load(solk, bytes)) << row.what;
        EXPECT_EQ(solk.currentText("Mix"), "80 %") << row.what;
        EXPECT_NE(logText().substr(logBefore).find("Refused a host state of " + std::to_string(bytes.size())),
                  std::string::npos)
            << row.what;
    }
    // Moving Mix to 30 shows that the good load sets it back to 80.
    solk.flushValue("Mix", 30.0);
    EXPECT_TRUE(load(solk, good));
    EXPECT_EQ(solk.currentText("Mix"), "80 %");
}

// A host that hands back a cut state hears that it failed, unless the processor really took it.
TEST(SolkClapState, EveryTruncatedStateIsAnsweredAsTheProcessorTookIt)
{
    std::string saved;
    {
        SolkInstance source;
        ASSERT_TRUE(source.ok());
        source.flushValue("Mix", 25.0);
        source.flushValue("Output", 3.0);
        saved = savedState(source);
    }
    ASSERT_GT(saved.size(), 100u);
    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    int taken = 0;
    // Every prefix, from 0 bytes up to one byte short of the whole state.
    for (std::size_t length = 0; length < saved.size(); ++length)
    {
        // Reset before each load, so that a change and no change can be told apart.
        solk.flushValue("Mix", 80.0);
        solk.flushValue("Output", -3.0);
        const bool answer = load(solk, saved.substr(0, length));
        const bool changed = solk.currentText("Mix") == "25 %" && solk.currentText("Output") == "+3.0 dB";
        const bool unchanged = solk.currentText("Mix") == "80 %" && solk.currentText("Output") == "-3.0 dB";
        // A true answer needs both values taken and a false one needs both untouched, so a
        // half-applied state fails either way.
        EXPECT_TRUE(answer ? changed : unchanged) << length << " of " << saved.size() << " bytes";
        taken += answer ? 1 : 0;
    }
    // Only the state without its terminating zero is still whole.
    EXPECT_EQ(taken, 1);
}

// A state just under the size limit that carries many entries of parameters this build does not know: what
// the plug-in saves from it is a state it takes back.
TEST(SolkClapState, ACarrierStateJustUnderTheLimitSavesAStateThatLoads)
{
    std::string unknown;
    // Appends unknown entries until within 200 bytes of 1 MiB. The last entry may pass that mark,
    // which the check on the framed size below catches.
    for (int i = 0; unknown.size() < (1u << 20) - 200; ++i)
        unknown += "<PARAM id=\"u" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
    const auto carrier = frameworkXml(solkXml(unknown));
    ASSERT_LE(carrier.size(), 1u << 20);

    std::string saved;
    {
        SolkInstance solk;
        ASSERT_TRUE(solk.ok());
        ASSERT_TRUE(load(solk, carrier));
        // The known mix entry is applied even among thousands of unknown ones.
        EXPECT_EQ(solk.currentText("Mix"), "10 %");
        saved = savedState(solk);
    }
    // Whatever the plug-in keeps of the unknown entries, its saved state must stay within the 1
    // MiB it accepts, so that it loads again.
    EXPECT_LE(saved.size(), 1u << 20);
    SolkInstance fresh;
    ASSERT_TRUE(fresh.ok());
    EXPECT_TRUE(load(fresh, saved));
    EXPECT_EQ(fresh.currentText("Mix"), "10 %");
}
