/*
 * Declares the C structs, function-pointer tables, id strings and flag bits through which a CLAP
 * host and plug-in talk. The entry hands out a factory, and the factory describes and creates
 * plug-ins. Host and plug-in then hand each other extension tables that are looked up by id
 * string. Every table function takes its own table or object first, and the void pointers ctx,
 * hostData and pluginData carry the state behind it. Events travel as headers whose size and type
 * say which struct they begin.
 */
#pragma once

// The part of the CLAP 1.2 plug-in ABI that SOLK uses, declared by the project in its own names. Only the
// memory layout, the ids and the constants have to match the ABI; the layouts are checked below for
// x86_64 and, from the host side, by the test host against a plug-in built with the official headers.
// Plain C++ without the framework: the test host includes it too.

#include <cstddef>
#include <cstdint>

namespace clapabi
{

using Id = std::uint32_t;
// UINT32_MAX, 4294967295: the value of Id that stands for no id.
inline constexpr Id invalidId = UINT32_MAX;
// Length of the fixed name arrays below, terminator included, so a name keeps at most 255
// characters.
inline constexpr std::size_t nameSize = 256;
// Length of ParamInfo's module array; with its 256-byte name it makes up most of that struct's
// 1320 bytes.
inline constexpr std::size_t pathSize = 1024;

// Three 32-bit fields, 12 bytes with 4-byte alignment; any struct that puts a pointer after it
// pads to offset 16.
struct Version
{
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};
// The version this header speaks; isCompatible(version) is true since its major is 1.
inline constexpr Version version{1, 2, 7};

// A host accepts any 1.x plug-in.
inline bool isCompatible(const Version& v)
{
    // Only major is read: 1.0.0 and 1.9.3 pass, 0.9.0 fails, and minor and revision never matter.
    return v.major >= 1;
}

// Declared ahead because the factory and the entry take pointers to them before their definitions.
struct Host;
struct Plugin;

// Entry and factory --------------------------------------------------------------------------------------

struct PluginEntry
{
    Version clapVersion;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    // Called with an id string such as pluginFactoryId; the pointer it returns is cast by the
    // caller to the table of that id, here PluginFactory.
    const void* (*getFactory)(const char* factoryId);
};

inline constexpr const char* pluginFactoryId = "clap.plugin-factory";

// Every text field is a C string pointer; after the version padded to 16 come nine pointers,
// putting features at offset 80.
struct PluginDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
};

struct PluginFactory
{
    // Together with getPluginDescriptor this lets a host walk indices 0 to count minus one.
    std::uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, std::uint32_t index);
    // pluginId is the id of one of the descriptors; the Host pointer given here is what the
    // plug-in later calls back through.
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};

// Host and plug-in ------------------------------------------------------------------------------------

struct Host
{
    Version clapVersion;
    // Opaque to the plug-in; each host callback gets the Host pointer first, so the host reaches
    // its own state through it.
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns the host's table for an extension id such as extParams, to be cast to the matching
    // struct, e.g. HostParams.
    const void* (*getExtension)(const Host* host, const char* extensionId);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};

// Declared ahead because Plugin::process takes a pointer to it.
struct Process;

using ProcessStatus = std::int32_t;
// processError is 0, so a status left zeroed reads as an error; the other four are the returns of
// a block that went well.
inline constexpr ProcessStatus processError = 0;
inline constexpr ProcessStatus processContinue = 1;
inline constexpr ProcessStatus processContinueIfNotQuiet = 2;
inline constexpr ProcessStatus processTail = 3;
inline constexpr ProcessStatus processSleep = 4;

struct Plugin
{
    // desc and pluginData come first, then ten function pointers, so onMainThread lands at offset
    // 88 and the size is 96.
    const PluginDescriptor* desc;
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    // Under CLAP the calls run init, activate, startProcessing, process per block, stopProcessing,
    // deactivate, destroy; each block's framesCount lies between minFrames and maxFrames.
    bool (*activate)(const Plugin* plugin, double sampleRate, std::uint32_t minFrames,
                     std::uint32_t maxFrames);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    ProcessStatus (*process)(const Plugin* plugin, const Process* process);
    // Looked up like Host::getExtension, by ids such as extGui, returning the plug-in's table for
    // it.
    const void* (*getExtension)(const Plugin* plugin, const char* id);
    void (*onMainThread)(const Plugin* plugin);
};

// Events ---------------------------------------------------------------------------------------------------

struct EventHeader
{
    // A ParamValueEvent carries 56 here and a MidiEvent 24, so a reader can check the size before
    // casting to the struct that type names.
    std::uint32_t size; // of the whole event, header included
    std::uint32_t time; // sample offset in the block
    std::uint16_t spaceId;
    // With spaceId equal to coreEventSpace, type holds one of the EventType values.
    std::uint16_t type;
    std::uint32_t flags;
};

inline constexpr std::uint16_t coreEventSpace = 0;
// Bits of EventHeader::flags; both set gives 3.
inline constexpr std::uint32_t eventIsLive = 1u << 0;
inline constexpr std::uint32_t eventDontRecord = 1u << 1;

// Numbered as the core event space has them; structs are declared here for eventParamValue, the
// two gesture types, eventTransport and eventMidi.
enum EventType : std::uint16_t
{
    eventNoteOn = 0,
    eventNoteOff = 1,
    eventNoteChoke = 2,
    eventNoteEnd = 3,
    eventNoteExpression = 4,
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
    eventMidi = 10,
    eventMidiSysex = 11,
    eventMidi2 = 12,
};

struct ParamValueEvent
{
    EventHeader header;
    Id paramId;
    // Holds what ParamInfo::cookie held for this parameter.
    void* cookie;
    std::int32_t noteId; // -1: any
    // portIndex, channel and key are 16-bit and end at offset 42, which pads to 48 for value.
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct ParamGestureEvent
{
    EventHeader header;
    // Serves both gesture begin and end; the 16-byte header plus the 4-byte id gives 20 with no
    // padding.
    Id paramId;
};

struct MidiEvent
{
    EventHeader header;
    std::uint16_t portIndex;
    // Three bytes of a MIDI message right after portIndex at offset 18; the struct pads from 21 to
    // 24.
    std::uint8_t data[3];
};

struct TransportEvent
{
    EventHeader header;
    // Separate from the header's flags; it marks which of the fields below hold values.
    std::uint32_t flags;
    std::int64_t songPosBeats; // fixed point, 2^31 per beat
    std::int64_t songPosSeconds;
    double tempo;
    double tempoIncrement;
    std::int64_t loopStartBeats;
    std::int64_t loopEndBeats;
    std::int64_t loopStartSeconds;
    std::int64_t loopEndSeconds;
    std::int64_t barStart;
    std::int32_t barNumber;
    std::uint16_t timeSignatureNumerator;
    std::uint16_t timeSignatureDenominator;
};

// Read by index from 0 to size minus one; get returns a header, cast by its type, and ctx is the
// list's own state.
struct InputEvents
{
    void* ctx;
    std::uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, std::uint32_t index);
};

struct OutputEvents
{
    void* ctx;
    // Returns false when the list did not take the event.
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

// Processing -----------------------------------------------------------------------------------------------

struct AudioBuffer
{
    // Each is an array of channelCount channel pointers; which of the two holds samples goes with
    // the 64-bit port flags.
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    // One bit per channel, bit 0 for the first; a set bit marks a channel whose samples all hold
    // one value.
    std::uint64_t constantMask;
};

// One block of framesCount samples in every buffer, with events placed within it by
// EventHeader::time.
struct Process
{
    std::int64_t steadyTime;
    std::uint32_t framesCount;
    const TransportEvent* transport;
    // Arrays of audioInputsCount and audioOutputsCount buffers, one per port; only the outputs are
    // writable.
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// Extensions: audio ports ----------------------------------------------------------------------------------

inline constexpr const char* extAudioPorts = "clap.audio-ports";
// Values for AudioPortInfo::portType and for the port-type fields of AudioPortsConfig.
inline constexpr const char* portMono = "mono";
inline constexpr const char* portStereo = "stereo";

// Bits of AudioPortInfo::flags; a main port that takes 64-bit samples has 1 | 2 = 3.
inline constexpr std::uint32_t audioPortIsMain = 1u << 0;
inline constexpr std::uint32_t audioPortSupports64Bits = 1u << 1;
inline constexpr std::uint32_t audioPortPrefers64Bits = 1u << 2;
inline constexpr std::uint32_t audioPortRequiresCommonSampleSize = 1u << 3;

struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;
    Id inPlacePair;
};

struct PluginAudioPorts
{
    std::uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

inline constexpr const char* extAudioPortsConfig = "clap.audio-ports-config";

struct AudioPortsConfig
{
    Id id;
    char name[nameSize];
    std::uint32_t inputPortCount;
    std::uint32_t outputPortCount;
    bool hasMainInput;
    std::uint32_t mainInputChannelCount;
    const char* mainInputPortType;
    bool hasMainOutput;
    std::uint32_t mainOutputChannelCount;
    const char* mainOutputPortType;
};

struct PluginAudioPortsConfig
{
    std::uint32_t (*count)(const Plugin* plugin);
    bool (*get)(const Plugin* plugin, std::uint32_t index, AudioPortsConfig* config);
    // Chooses one config by the id that get reported for it.
    bool (*select)(const Plugin* plugin, Id configId);
};

// Extensions: note ports ------------------------------------------------------------------------------------

inline constexpr const char* extNotePorts = "clap.note-ports";
// Bits for supportedDialects; preferredDialect holds one of them, e.g. supported 3 and preferred 2
// for a port that takes CLAP notes and MIDI but prefers MIDI.
inline constexpr std::uint32_t noteDialectClap = 1u << 0;
inline constexpr std::uint32_t noteDialectMidi = 1u << 1;
inline constexpr std::uint32_t noteDialectMidiMpe = 1u << 2;
inline constexpr std::uint32_t noteDialectMidi2 = 1u << 3;

struct NotePortInfo
{
    // All 4-byte fields plus the 256-byte name, so 268 bytes with no padding.
    Id id;
    std::uint32_t supportedDialects;
    std::uint32_t preferredDialect;
    char name[nameSize];
};

struct PluginNotePorts
{
    std::uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, std::uint32_t index, bool isInput, NotePortInfo* info);
};

// Extensions: parameters ----------------------------------------------------------------------------------

inline constexpr const char* extParams = "clap.params";

// Bits of ParamInfo::flags; a stepped, automatable enum parameter has 1 | 32 | 65536 = 65569.
inline constexpr std::uint32_t paramIsStepped = 1u << 0;
inline constexpr std::uint32_t paramIsPeriodic = 1u << 1;
inline constexpr std::uint32_t paramIsHidden = 1u << 2;
inline constexpr std::uint32_t paramIsReadonly = 1u << 3;
inline constexpr std::uint32_t paramIsBypass = 1u << 4;
inline constexpr std::uint32_t paramIsAutomatable = 1u << 5;
inline constexpr std::uint32_t paramIsModulatable = 1u << 10;
inline constexpr std::uint32_t paramRequiresProcess = 1u << 15;
inline constexpr std::uint32_t paramIsEnum = 1u << 16;

// One parameter as count and getInfo report it, by index from 0; values and defaultValue lie
// between minValue and maxValue.
struct ParamInfo
{
    Id id;
    std::uint32_t flags;
    void* cookie;
    char name[nameSize];
    char module[pathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams
{
    std::uint32_t (*count)(const Plugin* plugin);
    bool (*getInfo)(const Plugin* plugin, std::uint32_t index, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* text, std::uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    // Lets the host pass parameter events in and take events out without a process call.
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Bits for HostParams::rescan; they combine, e.g. paramRescanValues | paramRescanText = 3.
inline constexpr std::uint32_t paramRescanValues = 1u << 0;
inline constexpr std::uint32_t paramRescanText = 1u << 1;
inline constexpr std::uint32_t paramRescanInfo = 1u << 2;
inline constexpr std::uint32_t paramRescanAll = 1u << 3;

struct HostParams
{
    void (*rescan)(const Host* host, std::uint32_t flags);
    void (*clear)(const Host* host, Id paramId, std::uint32_t flags);
    void (*requestFlush)(const Host* host);
};

// Extensions: state, latency, render ---------------------------------------------------------------------

inline constexpr const char* extState = "clap.state";

// ctx is the stream's own state, reached inside read through the stream pointer.
struct InputStream
{
    void* ctx;
    // Bytes read; 0 at the end of the stream, below 0 on error.
    std::int64_t (*read)(const InputStream* stream, void* buffer, std::uint64_t size);
};

struct OutputStream
{
    void* ctx;
    // Bytes written; below 0 on error.
    std::int64_t (*write)(const OutputStream* stream, const void* buffer, std::uint64_t size);
};

struct PluginState
{
    // Both go through the host's stream and report failure by returning false.
    bool (*save)(const Plugin* plugin, const OutputStream* stream);
    bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState
{
    // Tells the host that the plug-in's saved state would now differ.
    void (*markDirty)(const Host* host);
};

inline constexpr const char* extLatency = "clap.latency";

struct PluginLatency
{
    // The plug-in's latency in samples.
    std::uint32_t (*get)(const Plugin* plugin);
};

struct HostLatency
{
    // Tells the host that the value from PluginLatency::get changed.
    void (*changed)(const Host* host);
};

inline constexpr const char* extRender = "clap.render";
// Modes for PluginRender::set.
inline constexpr std::int32_t renderRealtime = 0;
inline constexpr std::int32_t renderOffline = 1;

struct PluginRender
{
    bool (*hasHardRealtimeRequirement)(const Plugin* plugin);
    bool (*set)(const Plugin* plugin, std::int32_t mode);
};

// Extensions: editor -------------------------------------------------------------------------------------

inline constexpr const char* extGui = "clap.gui";
// The api string for an X11 Window; with it, the union's x11 member holds the X window id.
inline constexpr const char* windowApiX11 = "x11";

struct Window
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct GuiResizeHints
{
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    // Width to height, e.g. 16 and 9 for 16:9, used with preserveAspectRatio.
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

struct PluginGui
{
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    // Takes a proposed size and changes it in place to one the plug-in can take.
    bool (*adjustSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    // Embeds the editor in the host's window; setTransient instead ties a floating editor to one.
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

struct HostGui
{
    void (*resizeHintsChanged)(const Host* host);
    bool (*requestResize)(const Host* host, std::uint32_t width, std::uint32_t height);
    bool (*requestShow)(const Host* host);
    bool (*requestHide)(const Host* host);
    // wasDestroyed tells the host whether the editor is gone or only hidden.
    void (*closed)(const Host* host, bool wasDestroyed);
};

// Extensions: the host's main-thread run loop
// -----------------------------------------------------------------

inline constexpr const char* extTimerSupport = "clap.timer-support";

struct PluginTimerSupport
{
    // Called with the id that registerTimer wrote out.
    void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport
{
    // Writes the new timer's id through timerId when it returns true.
    bool (*registerTimer)(const Host* host, std::uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer)(const Host* host, Id timerId);
};

inline constexpr const char* extPosixFdSupport = "clap.posix-fd-support";
// Bits for the fd calls; watching for reading and errors is 1 | 4 = 5.
inline constexpr std::uint32_t fdRead = 1u << 0;
inline constexpr std::uint32_t fdWrite = 1u << 1;
inline constexpr std::uint32_t fdError = 1u << 2;

struct PluginPosixFdSupport
{
    void (*onFd)(const Plugin* plugin, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (*registerFd)(const Host* host, int fd, std::uint32_t flags);
    bool (*modifyFd)(const Host* host, int fd, std::uint32_t flags);
    bool (*unregisterFd)(const Host* host, int fd);
};

// Layout checks for x86_64 --------------------------------------------------------------------------------

static_assert(sizeof(void*) == 8, "the layouts below are those of a 64-bit build");
// The version pads to 16, then init, deinit and getFactory take 8 bytes each: 16 + 24 = 40.
static_assert(sizeof(PluginEntry) == 40 && offsetof(PluginEntry, init) == 16);
static_assert(sizeof(PluginDescriptor) == 88 && offsetof(PluginDescriptor, features) == 80);
static_assert(sizeof(Host) == 88 && offsetof(Host, getExtension) == 56);
static_assert(sizeof(Plugin) == 96 && offsetof(Plugin, onMainThread) == 88);
// 4 + 4 + 2 + 2 + 4 = 16, with no padding.
static_assert(sizeof(EventHeader) == 16);
// Header 16, paramId to 20, padding to 24, cookie to 32, noteId to 36, three 16-bit fields to 42,
// padding to 48, value to 56.
static_assert(sizeof(ParamValueEvent) == 56 && offsetof(ParamValueEvent, value) == 48);
static_assert(sizeof(ParamGestureEvent) == 20);
static_assert(sizeof(MidiEvent) == 24 && offsetof(MidiEvent, data) == 18);
// Header and flags reach 20 and pad to 24; nine 8-byte fields reach 96, and barNumber with the two
// 16-bit fields fill the last 8.
static_assert(sizeof(TransportEvent) == 104);
static_assert(sizeof(AudioBuffer) == 32);
// steadyTime and framesCount pad to 16; transport, the two buffer arrays and the two counts bring
// inEvents to 48, and outEvents ends at 64.
static_assert(sizeof(Process) == 64 && offsetof(Process, inEvents) == 48);
// id and name end at 260, flags and channelCount at 268, padding to 272 for portType, and
// inPlacePair pads the end to 288.
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, portType) == 272);
// Each bool leaves three bytes of padding before the next 32-bit field, and each count before a
// pointer leaves four, which brings it to 304.
static_assert(sizeof(AudioPortsConfig) == 304 && offsetof(AudioPortsConfig, mainOutputPortType) == 296);
static_assert(sizeof(NotePortInfo) == 268);
// flags at 4, cookie at 8, name at 16 and module at 272 put minValue at 1296; three doubles end it
// at 1320.
static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, minValue) == 1296);
// api at 0 and the one-pointer-wide union at 8.
static_assert(sizeof(Window) == 16);
// Three bools pad to 4, then two 32-bit fields: 12 bytes.
static_assert(sizeof(GuiResizeHints) == 12);

} // namespace clapabi
