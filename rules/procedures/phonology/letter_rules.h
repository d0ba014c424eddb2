// What the letter rules of letter to sound share: the two edges every rule
// takes, the reads of a letter's context, taking following letters, and the
// insertion that ends an alternative.
//
// A letter rule is an ordered list of alternatives; the first whose context
// holds and whose phones go in decides. An alternative opens a test whose
// label is the next alternative, so a failing context or insertion undoes
// what the alternative changed (the right edge included) and tries the next
// one:
//
//     case 2:  // a nasal consonant follows: one nasal phone over both
//         b.starttest(3);
//         step = nasal_consonant_follows(b) ? insert_phones(b, constant::phonology::nasal_e_phone)
//                                           : b.backtrack();
//         break;
//     ...
//     case kInserted:
//         return letter_rule_done(b);
//
// The context reads change nothing but lpta, rpta and the scan, and leave
// no alternative behind; only take_matched, nasal_consonant_follows and the
// insertion change what a failing test must undo.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/phonology/letter_reads.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::phonology {

// Every letter rule: the letter's left edge and its right edge (in-out).
inline constexpr auto kLetterFrame = frame(kPointer, kPointer);
inline constexpr Local kLeft = kLetterFrame[0];
inline constexpr Local kRight = kLetterFrame[1];

// The step that ends a rule once an alternative has put in its phones.
inline constexpr Label kInserted = 100;

inline constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
inline constexpr std::uint8_t kVowelLetter = value_of(Stream::inp, "letter_type", "vow");
inline constexpr std::uint8_t kAccent = field_of(Stream::inp, "accent");
inline constexpr std::uint8_t kAcute = value_of(Stream::inp, "accent", "acute");
inline constexpr std::uint8_t kCircumflex = value_of(Stream::inp, "accent", "circ");
inline constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
inline constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
inline constexpr std::uint8_t kVowelPhone = value_of(Stream::phone, "class", "vow");
inline constexpr std::uint8_t kConsonantPhone = value_of(Stream::phone, "class", "con");

// Binds the edges. A rule that reads the context fences its scans at the
// word's edges; a rule of one alternative fences nothing.
inline void open_letter_rule(RuleBody& b) {
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.fence(1, constant::phonology::letter_fence);
}
inline void open_plain_letter_rule(RuleBody& b) {
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.fence(0, constant::phonology::no_letter_fence);
}

// ---- Context reads ----------------------------------------------------------

// Do the `count` letters right after the current one spell `letters`? The
// scan stays after them.
inline bool next_letters_are(RuleBody& b, Constant letters, std::uint8_t count = 1) {
    return letters_after_are(b, kRight, letters, count);
}

// Is the letter right before the current one `letter`?
inline bool previous_letter_is(RuleBody& b, Constant letter) { return letter_before_is(b, kLeft, letter); }

// Is the unit the scan reads next a vowel letter? The scan does not move,
// and no fence stops the read.
inline bool vowel_letter_next(RuleBody& b) { return scan_steps::unit_has(b, Stream::inp, kLetterType, kVowelLetter); }

// Is the unit right after (before) the current letter a vowel letter?
// False at the edge of the structure.
inline bool next_is_vowel_letter(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::inp, kRight) && vowel_letter_next(b);
}
inline bool previous_is_vowel_letter(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::inp, kLeft) && vowel_letter_next(b);
}

// Is the letter right after the current one e, i, é, ê or í (the five
// letters that soften c and g and silence the u of gu and qu)? Each is
// tried from the right edge, in that order.
inline bool front_vowel_next(RuleBody& b) {
    return next_letters_are(b, constant::phonology::front_vowel_1) ||
           next_letters_are(b, constant::phonology::front_vowel_2) ||
           next_letters_are(b, constant::phonology::front_vowel_3) ||
           next_letters_are(b, constant::phonology::front_vowel_4) ||
           next_letters_are(b, constant::phonology::front_vowel_5);
}

// Is the current letter written with `accent` (an accent the suffix rules
// may have put back on a plain letter)?
inline bool own_accent_is(RuleBody& b, std::uint8_t accent) {
    return scan_steps::scan_right_from(b, Stream::inp, kLeft) && scan_steps::unit_has(b, Stream::inp, kAccent, accent);
}

// Is the last phone of the letters before the current one a vowel, one
// that the scan can step past (so no word boundary lies between)? The
// scan stays before that phone.
inline bool vowel_phone_before(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, kLeft) &&
           scan_steps::takes(b, Stream::phone, kPhoneClass, kVowelPhone);
}

// Is the right edge the end of the span being converted?
inline bool right_is_span_end(RuleBody& b) {
    return place_tests::same_place(b, kRight, global::phonology::diaph_end_ptr);
}

// Does the span being converted end where the scan stands (across sync
// marks only, no letter between)?
inline bool span_ends_at_scan(RuleBody& b) {
    return scan_steps::scan_is_at(b, global::phonology::diaph_end_ptr);
}

// Does the current letter end its word: its right edge, or a mark of the
// gap after it, a word boundary?
inline bool letters_end_word_at_scan(RuleBody& b) {
    return scan_steps::boundary_at_scan(b, constant::phonology::word_end_sync);
}

// ---- Changes a failing test undoes -----------------------------------------

// The letters the context just matched go with the current one: the right
// edge moves to where the scan stands. Should the insertion fail there, the
// scan alternative resumes `insert_step` at the next mark of the same gap.
inline void take_matched(RuleBody& b, Label insert_step) { b.savescptr(insert_step, kRight); }

// Does a nasal consonant after the vowel make it nasal? The right edge
// then moves past the consonant, so the vowel's phone covers it.
inline bool nasal_consonant_follows(RuleBody& b) {
    b.c_assvar(kRight);
    return b.call<"is_nasalized_vowel">(kRight) == 0;
}

// Puts `count` phones of `phones` over the letters from the left edge to
// the right edge: kInserted when they went in, else the step backtracking
// resumes (the next alternative).
inline Label insert_phones(RuleBody& b, Constant phones, std::uint8_t count = 1) {
    b.lpta_rpta_loadp(kLeft, kRight);
    return b.insert_2pt_s(Stream::phone, count, phones, 0) == 0 ? kInserted : b.backtrack();
}

// The rule succeeds and hands its right edge back.
inline std::int32_t letter_rule_done(RuleBody& b) {
    b.write_back(kRight, 2);
    return b.succeed();
}

// ---- Word lists of beginnings ---------------------------------------------

// A scan walk that tries spans one letter longer at a time: the candidate
// where the scan stands is kept in `bound` and looked up at `lookup`; when
// the lookup fails, backtracking brings the scan back and resumes `further`,
// which steps over one more letter and comes back to the candidate step.
inline Label candidate_at_scan(RuleBody& b, Var bound, Label lookup, Label further) {
    b.bspush_ca_scan(further);
    b.savescptr(lookup, bound);
    return lookup;
}
inline Label one_letter_further(RuleBody& b, Label candidate) {
    return b.advance_tok() == 0 ? candidate : b.backtrack();
}

// Are the letters from the start of the span being converted up to `end` a
// word of the set `set` (a beginning of the span that the set lists)?
inline bool beginning_in_set(RuleBody& b, Var end, std::int16_t set) {
    return span_in_set(b, global::phonology::diaph_start_ptr, end, set);
}

// ---- Shared shapes ----------------------------------------------------------

// One phone over the letter, whatever its context (ã, õ, ü; b, f, j, k, m,
// p, t, v ...).
template <const Constant& Phone>
std::int32_t one_phone_steps(RuleBody& b) {
    open_plain_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                step = insert_phones(b, Phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace lorvana::phonology
