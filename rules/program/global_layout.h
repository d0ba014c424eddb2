// The global variables of the built-in language: their layout string (one
// type code per global, in storage order), the token-variable table, and
// where each global lies in the engine context, all computed at compile
// time. The context lays the globals out from the record's layout string by
// the same rules; the compiled rule bodies address globals by these offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/program/stream_layout.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana {

// Type codes of the layout string.
inline constexpr std::uint8_t kGlobalToken = 247;    // a whole unit of one stream
inline constexpr std::uint8_t kGlobalUnitRef = 250;  // ValueType -6
inline constexpr std::uint8_t kGlobalFixed = 251;    // ValueType -5
inline constexpr std::uint8_t kGlobalInt16 = 252;    // ValueType -4
inline constexpr std::uint8_t kGlobalInt32 = 253;    // ValueType -3

// The layout as runs: a letter per kind (P unit reference, S 16-bit, F fixed
// point, T token variable, I 32-bit), then its repeat count (none: 1).
inline constexpr std::string_view kGlobalLayoutRuns =
    "P19 S P5 S12 P10 S26 F6 S P3 S2 P S3 P33 F2 T6 S42 F11 S5 P3 S3 T S16 P4 S P S137 T3 "
    "S40 P S3 F2 S43 I T3 F S T S I S3 P S5 I S10 P6 S2 F S6 F10 S11 F S84 P F2 P S9 T3 S2 "
    "P F2 S2 P4 S F S P S15 F3 P S2 T3 S F3 S6 F S81 F11 S14 P2 S";

inline constexpr std::size_t kGlobalCount = 771;
inline constexpr std::size_t kTokenVariableCount = 20;
inline constexpr std::uint32_t kGlobalsStart = 176;  // after the context's fixed part
inline constexpr std::uint32_t kContextSize = 4232;

// {stream, unit size} of each token variable, in layout order.
inline constexpr TokenVariableEntry kTokenVariables[kTokenVariableCount] = {
    {kStreamInp, 6},        {kStreamInp, 6},        {kStreamInp, 6},        {kStreamSyllable, 2},
    {kStreamMs, 2},         {kStreamCharCount, 2},  {kStreamInp, 6},        {kStreamIntonPhr, 10},
    {kStreamIntonPhr, 10},  {kStreamIntonPhr, 10},  {kStreamWord, 16},      {kStreamKlatt, 48},
    {kStreamWord, 16},      {kStreamInp, 6},        {kStreamKlatt, 48},     {kStreamKlatt, 48},
    {kStreamKlatt, 48},     {kStreamIntonPhr, 10},  {kStreamWord, 16},      {kStreamWord, 16},
};

consteval std::uint8_t global_code_of(char letter) {
    switch (letter) {
        case 'P': return kGlobalUnitRef;
        case 'S': return kGlobalInt16;
        case 'F': return kGlobalFixed;
        case 'T': return kGlobalToken;
        case 'I': return kGlobalInt32;
    }
    throw "not a kind of global";
}

consteval std::array<std::uint8_t, kGlobalCount> expand_global_runs(std::string_view runs) {
    std::array<std::uint8_t, kGlobalCount> out{};
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < runs.size()) {
        if (runs[i] == ' ') {
            ++i;
            continue;
        }
        const std::uint8_t code = global_code_of(runs[i++]);
        std::size_t count = 0;
        while (i < runs.size() && runs[i] >= '0' && runs[i] <= '9') count = count * 10 + (runs[i++] - '0');
        if (count == 0) count = 1;
        for (std::size_t k = 0; k < count; ++k) {
            if (n == kGlobalCount) throw "more globals than the layout holds";
            out[n++] = code;
        }
    }
    if (n != kGlobalCount) throw "fewer globals than the layout holds";
    return out;
}

// The layout string: one type code per global.
inline constexpr std::array<std::uint8_t, kGlobalCount> kGlobalLayout = expand_global_runs(kGlobalLayoutRuns);

// Where a global lies: its cell's first byte in the context, and one past its last.
struct GlobalPlace {
    std::uint32_t offset;
    std::uint32_t end;
};

constexpr std::uint32_t align_up(std::uint32_t n, std::uint32_t to) { return (n + to - 1) / to * to; }

// Cells by kind: 16-bit {i16 type, i16 value}, 4 bytes aligned to 2;
// 32-bit, fixed and unit reference {i16 type, i16 short, i32 value}, 8 bytes
// aligned to 4; token variable {i16 stream, i16 field selector, unit bytes
// rounded up to even}, aligned to 4 for klatt and to 2 otherwise.
consteval std::array<GlobalPlace, kGlobalCount> lay_out_globals() {
    std::array<GlobalPlace, kGlobalCount> places{};
    std::uint32_t at = kGlobalsStart;
    std::size_t token = 0;
    for (std::size_t g = 0; g < kGlobalCount; ++g) {
        std::uint32_t size = 0;
        switch (kGlobalLayout[g]) {
            case kGlobalInt16:
                at = align_up(at, 2);
                size = 4;
                break;
            case kGlobalToken: {
                const TokenVariableEntry& t = kTokenVariables[token++];
                at = align_up(at, t.stream == kStreamKlatt ? 4 : 2);
                size = 4 + align_up(t.unit_size, 2);
                break;
            }
            default:
                at = align_up(at, 4);
                size = 8;
                break;
        }
        places[g] = {at, at + size};
        at += size;
    }
    if (token != kTokenVariableCount) throw "token-variable table does not match the layout";
    return places;
}

inline constexpr std::array<GlobalPlace, kGlobalCount> kGlobalPlaces = lay_out_globals();
static_assert(kGlobalPlaces[kGlobalCount - 1].end == kContextSize,
              "the last global must end where the engine context ends");

consteval bool token_sizes_match_streams() {
    for (const TokenVariableEntry& t : kTokenVariables) {
        if (t.stream >= kStreamCount || t.unit_size != kStreamLayouts[t.stream].unit_size) return false;
    }
    return true;
}
static_assert(token_sizes_match_streams());

}  // namespace lorvana
