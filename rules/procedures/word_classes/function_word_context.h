// What the word choices of rule module f61_31 read around a word: the
// driver's last pass, the fields of the word and of its neighbours, the
// character just before it, the letters at a neighbour's end (a previous
// word spelt so), whether an edge of the word ends its phrase, and a
// neighbour's number against the word's. A neighbour is the `word` unit next
// to the word's edge; a scan that cannot start reads nothing, and a test
// with no unit there does not hold. Every choice sets the phrase fence, so
// the first neighbour is always read while a second one, and a neighbour's
// letters past its last, are read only inside the phrase (up to a comma or
// the major phrase's edge).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/word_tests.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana::word_classes {

inline constexpr std::uint8_t kNumber = field_of(Stream::word, "number");
inline constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

// The empty fence, then the phrase's: scans over the neighbours stop at a
// comma and at the major phrase's edges.
inline void phrase_fence(RuleBody& b) {
    b.fence(0, constant::word_classes::empty_fence);
    b.fence(1, constant::word_classes::neighbour_fence);
}

// The word's edges from parameters 1 and 2, and the phrase fence.
inline void bind_word_in_phrase(RuleBody& b, Local start, Local end) {
    b.bind(start, 1);
    b.bind(end, 2);
    phrase_fence(b);
}

// Is the driver in its last pass, where a choice that waits decides?
inline bool last_pass(RuleBody& b) {
    return place_tests::same_value(b, global::word_class_pass, global::word_class_passes);
}

// A scan on `word` standing before the word itself (rightward from
// `start`), before the previous word (leftward from `start`) or before the
// next word (rightward from `end`).
inline bool at_word(RuleBody& b, Var start) { return scan_steps::scan_right_from(b, Stream::word, start); }
inline bool at_previous(RuleBody& b, Var start) { return scan_steps::scan_left_from(b, Stream::word, start); }
inline bool at_next(RuleBody& b, Var end) { return scan_steps::scan_right_from(b, Stream::word, end); }

using word_tests::has;

// Field tests of one neighbour.
inline bool previous_has(RuleBody& b, Var start, std::uint8_t field, std::uint8_t value) {
    return at_previous(b, start) && has(b, field, value);
}
inline bool next_has(RuleBody& b, Var end, std::uint8_t field, std::uint8_t value) {
    return at_next(b, end) && has(b, field, value);
}
inline bool own(RuleBody& b, Var start, std::uint8_t field, std::uint8_t value) {
    return at_word(b, start) && has(b, field, value);
}

// Is the character just before the word the hyphen of an enclitic (vi-a,
// lembra-se)?
inline bool after_hyphen(RuleBody& b, Var start) {
    return scan_steps::string_before(b, Stream::inp, start, constant::word_classes::enclitic_hyphen);
}

// Does the word that ends at `at` (or at the syncs just left of it on
// `word`) end in `letters`, read from its last letter leftward? The scan
// then stands before them.
inline bool word_ends_in(RuleBody& b, Var at, Constant letters, std::uint8_t count) {
    b.lpta_loadp(at);
    return b.lpta_tstmovel(Stream::word) == 0 && b.setscan_l(Stream::inp) == 0 && then(b, letters, count);
}

// Is the previous word exactly `letters`, read from its end (its first
// letter at a word boundary: eu cedo, cada um, not seu)?
inline bool previous_word_is(RuleBody& b, Var start, Constant letters, std::uint8_t count) {
    return word_ends_in(b, start, letters, count) &&
           scan_steps::boundary_at_scan(b, constant::word_classes::word_form_fence);
}

// Does a boundary of the phrase stand at `at`, with only syncs between on
// `word` (the word that ends there ends its phrase)?
inline bool phrase_ends_at(RuleBody& b, Var at) {
    return at_next(b, at) && scan_steps::boundary_at_scan(b, constant::word_classes::neighbour_fence);
}

// Is the stress level of the unit at the scan below 0 (an unstressed
// word)? The scan does not move.
inline bool unstressed_at_scan(RuleBody& b) {
    if (b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_i(0);
    return b.if_testgt() == 0;
}

// Does the unit at the scan have the number that `number` holds (a number
// code, 1 singular and 2 plural, or a word token's number field)? The scan
// does not move; no unit there: no.
inline bool number_at_scan_is(RuleBody& b, Var number) {
    if (b.npush_fld(Stream::word, kNumber) != 0) return false;
    b.npush_v(number);
    return b.if_testeq() == 0;
}

// The marks of a reading on the word, in order, up to the first that
// cannot be made; false when one could not.
struct Mark {
    std::uint8_t field;
    std::uint8_t value;
};
template <std::size_t N>
bool mark_in_order(RuleBody& b, Var start, Var end, const Mark (&marks)[N]) {
    for (const Mark& m : marks) {
        if (!mark_word(b, start, end, m.field, m.value)) return false;
    }
    return true;
}

// Is the reading code held in `code` the one of `reading` (a reading code
// global)?
inline bool reading_is(RuleBody& b, Var code, Var reading) { return place_tests::same_value(b, code, reading); }

}  // namespace lorvana::word_classes
