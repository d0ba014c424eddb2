// The scan reads the tone procedures share: a numeric field of the unit at
// the scan against a number, a syllable of a stress passed, the scan moved
// onto another stream in its gap, and a field of the current word's unit.
//
// Each is a read: it moves the scan (and lpta) and pushes and pops values,
// but leaves no alternative behind. A scan that cannot start, or no unit at
// the scan, makes it answer false.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::tone_scans {

// Does the numeric field `f` of the unit of `s` at the scan equal k, lie
// above k, lie below k? The field is pushed first and k after it; with no
// unit at the scan nothing is pushed and the answer is false (a comparison
// of one value would take a value of the caller's from the stack).
inline bool field_is(RuleBody& b, Stream s, std::uint8_t f, std::int16_t k) {
    if (b.npush_fld(s, f) != 0) return false;
    b.npush_i(k);
    return b.if_testeq() == 0;
}
inline bool field_above(RuleBody& b, Stream s, std::uint8_t f, std::int16_t k) {
    if (b.npush_fld(s, f) != 0) return false;
    b.npush_i(k);
    return b.if_testlt() == 0;  // k < field
}
inline bool field_below(RuleBody& b, Stream s, std::uint8_t f, std::int16_t k) {
    if (b.npush_fld(s, f) != 0) return false;
    b.npush_i(k);
    return b.if_testgt() == 0;  // k > field
}

// The syllable at the scan has stress `v` (its `name`; any stress for a
// negative v), and the scan steps past it.
inline bool syllable_is(RuleBody& b, std::int16_t v) {
    return (v < 0 || field_is(b, Stream::syllable, field_of(Stream::syllable, "name"), v)) &&
           scan_steps::passes(b);
}

// The scan moved onto another stream in its gap (shared/scan_steps.h).
using scan_steps::onto_stream;

// Does the current word's unit (the word unit right of `word_start`) have
// value `v` of field `f`?
inline bool current_word_has(RuleBody& b, Var word_start, std::uint8_t f, std::uint8_t v) {
    return scan_steps::scan_right_from(b, Stream::word, word_start) && scan_steps::unit_has(b, Stream::word, f, v);
}

}  // namespace lorvana::tone_scans
