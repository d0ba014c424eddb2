// What the word-stress and accent bodies of a phrase share: the word's
// stress level and annotation read at the scan, their fence (the
// intonation phrase; both from the word-stress tests), and a walk over the words between two places.
//
// A test reads the word that the scan meets first and does not move the
// scan; no word there: false.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/phrasing/word_stress_scans.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::phrasing {

inline constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
inline constexpr std::uint8_t kAccValu = field_of(Stream::word, "acc_valu");
inline constexpr std::uint8_t kAnnot = field_of(Stream::word, "annot");
inline constexpr std::uint8_t kWordNumber = field_of(Stream::word, "number");

// The level comparisons and the fence are the word-stress tests' own.
using word_stress::level_above;
using word_stress::level_at_least;
using word_stress::level_at_most;
using word_stress::level_below;
using word_stress::level_is;

// The fence of these bodies (the empty one, then the phrase).
inline void stress_fence(RuleBody& b) { word_stress::phrase_fence(b); }

// Did an annotation fix the word's stress (str, str_acc), or its accent
// (acc, str_acc)?
inline bool stress_fixed(RuleBody& b) {
    return scan_steps::unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "str")) ||
           scan_steps::unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "str_acc"));
}
inline bool accent_fixed(RuleBody& b) {
    return scan_steps::unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "acc")) ||
           scan_steps::unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "str_acc"));
}

// A walk over the words from `from` to `to`, both moved to the last sync of
// their word boundary: `cursor` is the walk's place, `bound` its end; the
// loop ends at `exit`. The body's steps: the test
// (`b.forall_to_test(cursor, bound)`), the word, and the step on
// (`b.forto_adv_upto_r(exit, walk, word, Stream::word, cursor, bound)`).
inline void start_word_walk(RuleBody& b, Label exit, Var from, Var to, Var cursor, Var bound) {
    b.startloop(exit);
    b.lpta_loadpn(from);
    b.lpta_mover(Stream::word);
    b.lpta_storep(cursor);
    b.lpta_loadpn(to);
    b.lpta_mover(Stream::word);
    b.lpta_storep(bound);
}

// The word that starts at `at`, its end kept in `end`; false when no word
// follows inside the fence.
inline bool word_from(RuleBody& b, Label label, Var at, Var end) {
    if (!scan_steps::scan_right_from(b, Stream::word, at) || !scan_steps::passes(b)) return false;
    scan_steps::keep_scan_place(b, label, end);
    return true;
}

}  // namespace lorvana::phrasing
