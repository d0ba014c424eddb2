// The constant block that configures a synthesizer (KlattSetConstParms):
// 20 signed 32-bit words, pointers occupying two consecutive words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// One delivered block: count samples, 32-bit, on the 16-bit scale (or 16
// times it when the handle's output shift is 4).
struct KlattSampleBlock {
    std::int32_t count;
    std::int32_t* samples;
};

// (user data, title, message); the answer is not examined.
using KlattMessageFn = int (*)(void* user, const char* title, const char* message);
// (user data, block); the answer is not examined by the synthesizer.
using KlattSampleSink = int (*)(void* user, const KlattSampleBlock* block);

inline constexpr std::int32_t kKlattDeliverToSink = 2;

struct KlattConstParams {
    std::int32_t time_scale;      // 0: samples per frame = time_scale * rate * ui / 100000
    std::int32_t rate;            // 1: sample rate, Hz
    std::int32_t sample_bits;     // 2: carried, not interpreted (16)
    std::int32_t cascade_count;   // 3: cascade formants, 5 or 8
    std::int32_t noise_seed;      // 4: low 16 bits, sign-extended, start both noise generators
    std::int32_t word5;           // 5, 6: carried, not interpreted
    std::int32_t word6;
    std::int32_t source_only;     // 7: nonzero delivers the tilted voicing source unfiltered
    std::int32_t voicing_db;      // 8: level offsets, dB
    std::int32_t aspiration_db;   // 9
    std::int32_t frication_db;    // 10
    std::int32_t common_db;       // 11: added to every source
    std::int32_t word12;          // 12, 13: carried, not interpreted
    std::int32_t word13;
    KlattMessageFn message;       // 14, 15
    std::int32_t delivery_mode;   // 16: kKlattDeliverToSink hands every block to the sink
    std::int32_t word17;          // 17: carried, not interpreted
    KlattSampleSink sink;         // 18, 19
};
static_assert(sizeof(KlattConstParams) == 20 * sizeof(std::int32_t));
static_assert(offsetof(KlattConstParams, message) == 14 * sizeof(std::int32_t));
static_assert(offsetof(KlattConstParams, delivery_mode) == 16 * sizeof(std::int32_t));
static_assert(offsetof(KlattConstParams, sink) == 18 * sizeof(std::int32_t));

}  // namespace lorvana
