// The 62-parameter frame that drives the Klatt synthesizer, and the one
// table that describes its parameters: index, name, unit, range and default.
// The record, the default frame, the name tables of the range synthesis and
// the frame trace, and debug range checks all come from that table, so they
// cannot drift apart.
//
// Pure data: no state, callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lorvana {

inline constexpr int kKlattFrameSize = 62;

// Parameter indices in frame order: frame[klatt_param::f1] is the first
// formant frequency.
namespace klatt_param {
enum Index : int {
    ui, f0, av, oq, tl, fl, di, ah, af,
    f1, b1, df1, db1,
    f2, b2, f3, b3, f4, b4, f5, b5, f6, b6, f7, b7, f8, b8,
    fnp, bnp, fnz, bnz, ftp, btp, ftz, btz,
    a1f, a2f, a3f, a4f, a5f, a6f, a7f, a8f,
    ab,
    b1f, b2f, b3f, b4f, b5f, b6f, b7f, b8f,
    anv, a1v, a2v, a3v, a4v, a5v, a6v, a7v, a8v, atv,
    count
};
static_assert(count == kKlattFrameSize);

// Cascade formant m (1 .. 8): frequency and bandwidth; parallel formant m:
// amplitude and bandwidth.
constexpr int formant_f(int m) { return m == 1 ? f1 : f2 + 2 * (m - 2); }
constexpr int formant_b(int m) { return formant_f(m) + 1; }
constexpr int parallel_a(int m) { return a1f + (m - 1); }
constexpr int parallel_b(int m) { return b1f + (m - 1); }
}  // namespace klatt_param

// One frame: 62 signed 32-bit parameters in the fixed order above.
// Frequencies and bandwidths in Hz, amplitudes in dB (0 switches a source or
// a parallel formant off), f0 in tenths of Hz.
struct KlattFrame {
    std::int32_t values[kKlattFrameSize];

    constexpr std::int32_t& operator[](int i) { return values[i]; }
    constexpr const std::int32_t& operator[](int i) const { return values[i]; }
};
static_assert(sizeof(KlattFrame) == kKlattFrameSize * sizeof(std::int32_t));

// What one parameter means. [min, max] is the range the synthesizer honours:
// where it limits a value (frequencies, bandwidths, oq, di, tl, f0 >= 0) it
// takes values outside to the nearest bound; where it limits nothing the
// range is that of the signed 16-bit parameter tracks the frames are read
// from. Formants 6 to 8 reach 10000 Hz only in a synthesizer with that upper
// formant limit (the wide-band one); elsewhere they are limited to 5000.
struct KlattParamInfo {
    int index;
    const char* name;
    const char* unit;
    std::int32_t min;
    std::int32_t max;
    std::int32_t default_value;
};

namespace klatt_detail {
inline constexpr std::int32_t kTrackMin = -32768;
inline constexpr std::int32_t kTrackMax = 32767;
}  // namespace klatt_detail

inline constexpr std::array<KlattParamInfo, kKlattFrameSize> kKlattParams = {{
    //  index              name   unit        min    max    default
    {klatt_param::ui,  "ui",  "ms",         0, klatt_detail::kTrackMax, 5},     // frame duration
    {klatt_param::f0,  "f0",  "0.1 Hz",     0, klatt_detail::kTrackMax, 1000},  // 0: unvoiced
    {klatt_param::av,  "av",  "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 60},
    {klatt_param::oq,  "oq",  "%",          0, 100, 50},                    // open quotient
    {klatt_param::tl,  "tl",  "index",      0, 35, 0},                      // spectral tilt, 0: none
    {klatt_param::fl,  "fl",  "Q15", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},  // flutter
    {klatt_param::di,  "di",  "%",          0, 100, 0},                     // diplophonia
    {klatt_param::ah,  "ah",  "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},  // aspiration
    {klatt_param::af,  "af",  "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},  // frication
    {klatt_param::f1,  "f1",  "Hz",        10, 5000, 500},
    {klatt_param::b1,  "b1",  "Hz",        10, 4000, 60},
    {klatt_param::df1, "df1", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::db1, "db1", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::f2,  "f2",  "Hz",        10, 5000, 1500},
    {klatt_param::b2,  "b2",  "Hz",        10, 4000, 90},
    {klatt_param::f3,  "f3",  "Hz",        10, 5000, 2500},
    {klatt_param::b3,  "b3",  "Hz",        10, 4000, 150},
    {klatt_param::f4,  "f4",  "Hz",        10, 5000, 3250},
    {klatt_param::b4,  "b4",  "Hz",        10, 4000, 200},
    {klatt_param::f5,  "f5",  "Hz",        10, 5000, 3700},
    {klatt_param::b5,  "b5",  "Hz",        10, 4000, 200},
    {klatt_param::f6,  "f6",  "Hz",        10, 10000, 5000},
    {klatt_param::b6,  "b6",  "Hz",        10, 4000, 500},
    {klatt_param::f7,  "f7",  "Hz",        10, 10000, 6300},
    {klatt_param::b7,  "b7",  "Hz",        10, 4000, 500},
    {klatt_param::f8,  "f8",  "Hz",        10, 10000, 7500},
    {klatt_param::b8,  "b8",  "Hz",        10, 4000, 600},
    {klatt_param::fnp, "fnp", "Hz",        10, 5000, 280},  // nasal pole
    {klatt_param::bnp, "bnp", "Hz",        10, 4000, 90},
    {klatt_param::fnz, "fnz", "Hz",        10, 5000, 280},  // nasal zero
    {klatt_param::bnz, "bnz", "Hz",        10, 4000, 90},
    {klatt_param::ftp, "ftp", "Hz",        10, 5000, 250},  // tracheal pole
    {klatt_param::btp, "btp", "Hz",        10, 4000, 90},
    {klatt_param::ftz, "ftz", "Hz",        10, 5000, 250},  // tracheal zero
    {klatt_param::btz, "btz", "Hz",        10, 4000, 90},
    {klatt_param::a1f, "a1f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a2f, "a2f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a3f, "a3f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a4f, "a4f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a5f, "a5f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a6f, "a6f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a7f, "a7f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a8f, "a8f", "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::ab,  "ab",  "dB", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},  // bypass
    {klatt_param::b1f, "b1f", "Hz",        10, 4000, 80},
    {klatt_param::b2f, "b2f", "Hz",        10, 4000, 200},
    {klatt_param::b3f, "b3f", "Hz",        10, 4000, 350},
    {klatt_param::b4f, "b4f", "Hz",        10, 4000, 1000},
    {klatt_param::b5f, "b5f", "Hz",        10, 4000, 800},
    {klatt_param::b6f, "b6f", "Hz",        10, 4000, 1000},
    {klatt_param::b7f, "b7f", "Hz",        10, 4000, 1500},
    {klatt_param::b8f, "b8f", "Hz",        10, 4000, 1500},
    {klatt_param::anv, "anv", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a1v, "a1v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a2v, "a2v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a3v, "a3v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a4v, "a4v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a5v, "a5v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a6v, "a6v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a7v, "a7v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::a8v, "a8v", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
    {klatt_param::atv, "atv", "unused", klatt_detail::kTrackMin, klatt_detail::kTrackMax, 0},
}};

namespace klatt_detail {
constexpr bool params_in_order() {
    for (int i = 0; i < kKlattFrameSize; ++i) {
        if (kKlattParams[i].index != i) return false;
        const auto& p = kKlattParams[i];
        if (p.min > p.max) return false;
        if (p.default_value < p.min || p.default_value > p.max) return false;
    }
    return true;
}
static_assert(params_in_order(), "kKlattParams must list the parameters in frame order");
}  // namespace klatt_detail

// The program's default frame: the starting point of every range.
inline constexpr KlattFrame kKlattDefaultFrame = [] {
    KlattFrame f{};
    for (const auto& p : kKlattParams) f[p.index] = p.default_value;
    return f;
}();

// The parameter names in frame order followed by "ms", the time stream; the
// range synthesis looks the parameter tracks up by these.
inline constexpr std::array<const char*, kKlattFrameSize + 1> kKlattParamNames = [] {
    std::array<const char*, kKlattFrameSize + 1> n{};
    for (const auto& p : kKlattParams) n[p.index] = p.name;
    n[kKlattFrameSize] = "ms";
    return n;
}();

// The names that head the traces: the parameter names with "step" for ui.
inline constexpr std::array<const char*, kKlattFrameSize> kKlattTraceNames = [] {
    std::array<const char*, kKlattFrameSize> n{};
    for (const auto& p : kKlattParams) n[p.index] = p.name;
    n[klatt_param::ui] = "step";
    return n;
}();

// Index of the parameter with this name (exact, lower case), or -1.
constexpr int klatt_param_index(std::string_view name) {
    for (const auto& p : kKlattParams)
        if (name == p.name) return p.index;
    return -1;
}

// Debug range check: the index of the first parameter outside [min, max],
// or -1 when every value lies in its range.
constexpr int klatt_frame_out_of_range(const KlattFrame& frame) {
    for (const auto& p : kKlattParams)
        if (frame[p.index] < p.min || frame[p.index] > p.max) return p.index;
    return -1;
}

}  // namespace lorvana
