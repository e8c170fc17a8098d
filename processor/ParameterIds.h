#pragma once

namespace marqen::ids
{

// The fifteen parameter IDs, in layout order: the one vocabulary of state, presets, MIDI learn and the
// editor.
inline constexpr const char* input = "input";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* punch = "punch";
inline constexpr const char* release = "release";
inline constexpr const char* output = "output";
inline constexpr const char* mix = "mix";
inline constexpr const char* colour = "colour";
inline constexpr const char* autogain = "autogain";
inline constexpr const char* schpf = "schpf";
inline constexpr const char* scsource = "scsource";
inline constexpr const char* stmode = "stmode";
inline constexpr const char* os = "os";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* delta = "delta";
inline constexpr const char* sclisten = "sclisten";

inline constexpr const char* all[] = {input, ratio,    punch,  release, output, mix,   colour,  autogain,
                                      schpf, scsource, stmode, os,      bypass, delta, sclisten};

} // namespace marqen::ids
