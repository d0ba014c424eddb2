// Steps that several consonant procedures share: the classes of neighbour
// phones their context rules name, whether the syllable is the stressed
// one, and the 16-bit arithmetic on their targets and voice defaults.
//
// A class test holds when the phone at the scan belongs to the class and
// the scan steps past it (phone_tests.h); a one-phone constant moves the
// scan on its own.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana::consonant_steps {

// ---- Neighbour classes ------------------------------------------------------

// The palatal set: i, y, i~, N, ly, Y.
inline bool palatal_set(RuleBody& b) {
    using namespace phone_tests;
    constexpr std::array<std::uint8_t, 6> kPalatalSet = {phone("i"), phone("y"), phone("i~"),
                                                         phone("N"), phone("ly"), phone("Y")};
    return named_any(b, kPalatalSet) && passes(b);
}
// A front phone.
inline bool front(RuleBody& b) {
    using namespace phone_tests;
    return has_and_passes(b, kBackness, backness("front"));
}
// A back or a labial phone.
inline bool back_or_labial(RuleBody& b) {
    using namespace phone_tests;
    return (has(b, kBackness, backness("back")) || has(b, kPlace, place("lab"))) && passes(b);
}
// A high back phone (u, u~) or a rounded one: o, w, W.
inline bool back_high_or_round(RuleBody& b) {
    using namespace phone_tests;
    constexpr std::array<std::uint8_t, 3> kRound = {phone("o"), phone("w"), phone("W")};
    return (is_back_high(b) || named_any(b, kRound)) && passes(b);
}
// A high back phone (u, u~) or a labial glide: w, W (what darkens an l).
inline bool back_high_or_w(RuleBody& b) {
    using namespace phone_tests;
    return (is_back_high(b) || named(b, phone("w")) || named(b, phone("W"))) && passes(b);
}
// The tap, the phone of its dispatch row.
inline bool tap(RuleBody& b) { return phone_tests::named_by(b, constant::consonants::row_tap); }
// The pause, as the context rules name it.
inline bool pause_phone(RuleBody& b) { return phone_tests::named_by(b, constant::consonants::context_pause); }

// ---- The syllable ------------------------------------------------------------

// Is the consonant's syllable the stressed one of its word?
inline bool stressed_syllable(RuleBody& b) {
    return b.read(global::intonation::syll_stress_position) == b.read(global::intonation::position_at);
}

// ---- Target arithmetic ------------------------------------------------------

// The cell's value as a 16-bit target holds it.
inline std::int16_t value(RuleBody& b, Var v) { return static_cast<std::int16_t>(b.read(v)); }

// A voice default times a factor (x 10000), cut toward zero and kept to 16
// bits: the bandwidth products of the nasals (90 x 1.33 is 119).
inline std::int16_t scaled_cut(RuleBody& b, Var v, std::int32_t factor) {
    using namespace fixed_point;
    return static_cast<std::int16_t>(fixed_to_int(fixed_mul(fixed_from_int(b.read(v)), factor)));
}

// A pair of positive formant targets becomes one flat value at their mean;
// the end then has none of its own (-1).
inline void hold_flat(RuleBody& b, Var start, Var end) {
    if (value(b, start) > 0 && value(b, end) > 0) {
        b.assign(start, static_cast<std::int16_t>((value(b, start) + value(b, end)) / 2));
        b.assign(end, -1);
    }
}

}  // namespace lorvana::consonant_steps
