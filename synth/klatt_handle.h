// The synthesizer handle: everything one Klatt synthesizer keeps from frame
// to frame. Taken zero-filled from the engine region by KlattNew; used by
// one thread (the engine worker of its owner). Owners configure it through
// klatt_synth.h; the fields are visible for the wide-band synthesizer's
// settings and for tests.
#pragma once

#include <cstdint>

#include "synth/klatt_const_params.h"
#include "synth/klatt_lowpass.h"
#include "synth/klatt_resonator.h"

namespace lorvana {

inline constexpr int kKlattBlockMax = 200;   // samples per block
inline constexpr int kKlattSlots = 21;
inline constexpr int kKlattHoldMs = 20;      // ring-out after a source stops
inline constexpr int kKlattMaxSpans = 2 * kKlattBlockMax + 8;

// Resonator slots.
namespace klatt_slot {
inline constexpr int tilt = 0;
inline constexpr int nasal_zero = 1;
inline constexpr int tracheal_zero = 2;
inline constexpr int nasal_pole = 3;
inline constexpr int tracheal_pole = 4;
constexpr int cascade(int m) { return 4 + m; }    // formant m = 1 .. 8
constexpr int parallel(int m) { return 12 + m; }  // formant m = 1 .. 8
}  // namespace klatt_slot

struct KlattHandle {
    const char* ident;              // points to the identification text
    void* user;                     // first argument of the message callback and the sink
    const std::int16_t* bw_table;   // exp(-pi B / rate), Q15, B = 10 .. 4000
    const std::int16_t* freq_table; // cos(2 pi F / rate), Q15, F = 10 .. limit
    std::int32_t freq_table_size;   // entries of freq_table: it reaches 9 + size Hz
    std::int32_t frame_count;       // frames since the last open
    std::int32_t constants_set;     // 1 once KlattSetConstParms ran
    std::int32_t rate_divisor;      // 0, or frames and flutter timed in 1/divisor s
    KlattLowPass noise_filter;      // colouring of the noise
    std::int32_t upper_limit;       // Hz limit of cascade formants 6 .. 8; 0: 5000
    std::int32_t output_gain;       // percent
    std::int32_t state;             // kKlattClosed or kKlattOpen
    std::int32_t voiced_gain;       // Q16 gain of the cascade output; <= 0: none

    KlattResonator res[kKlattSlots];
    KlattAntiCoeffs anti[2];        // nasal zero, tracheal zero
    std::int32_t out[kKlattBlockMax];
    KlattConstParams constants;
    std::int32_t source_guard[2];   // filter state in front of V during in-place filtering
    std::int32_t source[kKlattBlockMax];     // V
    std::int32_t frication[kKlattBlockMax];  // N, noise x 16
    std::int32_t parallel_guard[2];
    std::int32_t parallel[kKlattBlockMax];   // P
    std::int32_t bypass_gain;       // Q15 gain of the frication bypass
    std::int16_t cos_value[kKlattSlots];     // frequency-table value per slot this frame
    std::int16_t radius_value[kKlattSlots];  // bandwidth-table value per slot this frame
    std::int32_t slot_f[kKlattSlots];        // limited frequency per slot this frame
    std::int32_t slot_bw[kKlattSlots];       // limited bandwidth per slot this frame
    std::int16_t output_shift;      // 0: out = V >> 4; 4: no shift
    std::int16_t exact_resonators;  // 1: 64-bit resonator products

    std::int32_t voicing_hold;      // ms of cascade activity left
    std::int32_t frication_hold;    // ms of parallel-branch activity left
    std::int32_t block_ms;          // duration of the current block, whole ms
    std::int32_t di;                // current diplophonia, percent
    std::int32_t f0;                // current f0, tenths of Hz
    std::int32_t oq;                // current open quotient, percent
    std::int32_t period_remainder;  // thousandths of a sample, 0 .. 999
    std::int32_t pulse_gain;        // current
    std::int32_t full_gain;
    std::int32_t reduced_gain;
    std::int32_t diplo_delay;       // samples
    std::int32_t block_size;        // samples per block this frame
    std::int32_t period;            // T, samples
    std::int32_t open_phase;        // Op
    std::int32_t closed_phase;      // Cl
    std::int32_t work_open;         // working copies for the period being written
    std::int32_t work_closed;
    std::int32_t owed_delay;        // still owed from the period in progress
    std::int32_t owed_open;
    std::int32_t owed_closed;
    std::int32_t owed_open_length;  // full length of the owed open phase
    std::int32_t owed_open_gain;    // and its pulse gain
    std::int64_t samples_since_open;
    std::int32_t peak;              // largest absolute output sample since open, before gain and saturation
    std::int32_t span_count;
    std::int32_t spans[kKlattMaxSpans];  // quiet, open, quiet, open ... lengths
    std::int32_t cascade_count;     // 5 or 8
    std::int32_t av, ah, af;        // source levels of the current frame
    std::int32_t voicing_db, common_db, aspiration_db, frication_db;
    std::int16_t noise[kKlattBlockMax];
    std::uint32_t aspiration_seed;
    std::uint32_t frication_seed;
    std::int32_t diplo_on;
    std::int32_t diplo_second;      // 1: the next period is the second of the pair
    std::int32_t rate_class;        // 1: 11025 Hz, 0: 8000 Hz, 2: other
    std::int32_t output_enable;
    std::int32_t tilt_set;          // the tilt was set up in this frame
};

// Highest frequency (Hz) the handle's frequency table holds: every look-up
// is limited to it, whatever limit the owner set.
inline std::int32_t klatt_frequency_top(const KlattHandle& h) { return 9 + h.freq_table_size; }

inline constexpr std::int32_t kKlattClosed = 0;
inline constexpr std::int32_t kKlattOpen = 2;

}  // namespace lorvana
