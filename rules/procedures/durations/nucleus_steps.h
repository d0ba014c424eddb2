// What the steps of the nucleus duration sequence share: the four phone
// scans from the nucleus's two ends, the epenthetic nucleus, the stress of
// the syllables around the current one, the call of setdur through a
// body's own factor and limit cells, and the three classes of phrase that
// the phrase-final lengthenings are graded by.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::nucleus_steps {

// A fresh phone scan from one end of the nucleus (nuc_start, nuc_end),
// toward its first phone (rightward from nuc_start), the phone before it
// (leftward from nuc_start), its last phone (leftward from nuc_end) or the
// phone after it (rightward from nuc_end). False when none starts, as for
// a syllable without a vowel.
inline bool scan_first_of_nucleus(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::phone, global::durations::nuc_start);
}
inline bool scan_before_nucleus(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, global::durations::nuc_start);
}
inline bool scan_last_of_nucleus(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, global::durations::nuc_end);
}
inline bool scan_after_nucleus(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::phone, global::durations::nuc_end);
}

// Is the nucleus vowel epenthetic? It keeps the length its neighbours gave
// it. A plain read: the scan moves, nothing else.
inline bool epenthetic_nucleus(RuleBody& b) {
    return scan_first_of_nucleus(b) &&
           b.testFldeq(Stream::phone, field_of(Stream::phone, "diaph_ghost"),
                       value_of(Stream::phone, "diaph_ghost", "epen")) == 0 &&
           scan_steps::passes(b);
}

// Does the syllable at the scan carry stress `k` (its name: 0 unstressed,
// 1 primary, 2 secondary)? The scan does not move.
inline bool syllable_stress_is(RuleBody& b, std::int16_t k) {
    if (b.npush_fld(Stream::syllable, field_of(Stream::syllable, "name")) != 0) return false;
    b.npush_i(k);
    return b.if_testeq() == 0;
}
// The syllable after the current one (right of syll_end), the one after
// that, and the one before the current one (left of syll_start) carry
// stress `k`; each test steps over the syllable it reads.
inline bool next_syllable_stress_is(RuleBody& b, std::int16_t k) {
    return scan_steps::scan_right_from(b, Stream::syllable, global::durations::syll_end) &&
           syllable_stress_is(b, k) && scan_steps::passes(b);
}
inline bool syllable_after_next_stress_is(RuleBody& b, std::int16_t k) {
    return scan_steps::scan_right_from(b, Stream::syllable, global::durations::syll_end) && scan_steps::passes(b) &&
           syllable_stress_is(b, k) && scan_steps::passes(b);
}
inline bool previous_syllable_stress_is(RuleBody& b, std::int16_t k) {
    return scan_steps::scan_left_from(b, Stream::syllable, global::durations::syll_start) &&
           syllable_stress_is(b, k) && scan_steps::passes(b);
}

// A factor of the nucleus, 1.4 as 14000 (fixed point).
consteval std::int32_t factor(double f) { return static_cast<std::int32_t>(f * 10000.0 + 0.5); }

// setdur(factor, limit) with the factor in `factor_cell` (fixed) and the
// limit in `limit_cell` (16-bit, whole ms), two cells of the body's own:
// nuc_dur scaled, never past the limit.
inline void scale_nucleus(RuleBody& b, Var factor_cell, Var limit_cell, std::int32_t f, std::int16_t limit) {
    b.move_f(factor_cell, f);
    b.move_i(limit_cell, limit);
    b.call<"setdur">(factor_cell, limit_cell);
}
// ... as the change of a rule of a list (rule_list.h).
template <Var FactorCell, Var LimitCell, std::int32_t F, std::int16_t Limit>
void scale_nucleus_by(RuleBody& b) {
    scale_nucleus(b, FactorCell, LimitCell, F, Limit);
}

// The class of the current intonation phrase, by phrase_class: a comma
// phrase (the constant comma class), a question (the question class), or
// any other.
enum class PhraseClass { comma, question, other };
inline PhraseClass phrase_class_of(RuleBody& b) {
    const std::int32_t c = b.read(global::durations::phrase_class);
    if (c == b.read(global::tone_type_1)) return PhraseClass::comma;
    if (c == b.read(global::tone_type_14)) return PhraseClass::question;
    return PhraseClass::other;
}

// The factor of a phrase of that class, from the three a row gives.
inline std::int32_t by_phrase_class(RuleBody& b, std::int32_t comma, std::int32_t question, std::int32_t other) {
    switch (phrase_class_of(b)) {
        case PhraseClass::comma:
            return comma;
        case PhraseClass::question:
            return question;
        default:
            return other;
    }
}

}  // namespace lorvana::nucleus_steps
