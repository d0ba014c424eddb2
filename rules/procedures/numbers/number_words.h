// The steps the Portuguese number words share: a digit at the scan, a
// digit tested right or left of a place, a word put in place of the digits
// between two places or just before one place, whether the number is read
// as an ordinal, the walk over a number's words, a digit 1 or 2 said in a
// gender once its noun is known, and the numeral classes of the words of a
// run spelled digit by digit.
//
// A digit test starts its own scan; a scan that cannot start is no match.
// After a match right of a place the scan stands just after the digit.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::number_words {

// The digit d (0 to 9) as a one-character text: the driver's digits stand
// in order from 0.
constexpr Constant digit(int d) {
    return Constant{static_cast<std::uint16_t>(constant::number_conversion::digit_zero.index + d)};
}

// A word, stem or ending and its length in units (typed texts count their
// type byte).
struct Word {
    Constant text;
    std::uint8_t length;
};

// Is the unit at the scan a digit? The scan does not move.
inline bool digit_at_scan(RuleBody& b) {
    return scan_steps::unit_has(b, Stream::inp, field_of(Stream::inp, "character_type"),
                                value_of(Stream::inp, "character_type", "digit"));
}

// Is the unit at the scan a digit (the digit d)? The scan then steps past it.
inline bool takes_digit(RuleBody& b) { return digit_at_scan(b) && scan_steps::passes(b); }
inline bool takes_digit(RuleBody& b, int d) { return b.test_string_s(Stream::inp, 1, digit(d)) == 0; }

// Do the digits between `from` and `to` spell d, alone or after a 0 (1, 01)?
inline bool lone_or_after_zero(RuleBody& b, Var from, Var to, int d) {
    return (scan_steps::scan_right_from(b, Stream::inp, from) && takes_digit(b, d) && scan_steps::scan_is_at(b, to)) ||
           (scan_steps::scan_right_from(b, Stream::inp, from) && takes_digit(b, 0) && takes_digit(b, d) &&
            scan_steps::scan_is_at(b, to));
}

// Is the character right after `at` the digit d?
inline bool digit_right_of(RuleBody& b, Var at, int d) {
    return scan_steps::string_after(b, Stream::inp, at, digit(d));
}

// Is the character right before `at` the digit d?
inline bool digit_left_of(RuleBody& b, Var at, int d) {
    return scan_steps::string_before(b, Stream::inp, at, digit(d));
}

// The word takes the place of what stands between `from` and `to`; false
// when it cannot be put there.
inline bool put_between(RuleBody& b, Var from, Var to, Word w) {
    b.lpta_rpta_loadp(from, to);
    return b.insert_2pt_s(Stream::inp, w.length, w.text, 0) == 0;
}

// The typed word goes in just before `at` (or the rules are aborted).
inline void put_before(RuleBody& b, Var at, Word w) {
    b.rpta_loadp(at);
    b.insert_l(Stream::inp, w.length, w.text, 0);
}

// The words of a token whose digits are said one by one are numerals, as
// any number word is: the classes go on the word record, which every word
// of the token takes when it is built, so that the dictionary does not
// take the digit's um for the article (zero um três, said with the
// stress of zero and três). A range's dash read as "a" joins the token,
// and the words then take the classes their own rules give them again.
inline void digit_names_are_numerals(RuleBody& b) {
    namespace gm = global::morphology;
    b.npush_s(value_of(Stream::word, "category", "nounadj"));
    b.npop(field(gm::word_token, field_of(Stream::word, "category")));
    b.npush_s(value_of(Stream::word, "subcat", "num"));
    b.npop(field(gm::word_token, field_of(Stream::word, "subcat")));
}
inline void digit_names_take_own_classes(RuleBody& b) {
    namespace gm = global::morphology;
    constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
    constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
    b.npush_v(field(gm::word_template, kCategory));
    b.npop(field(gm::word_token, kCategory));
    b.npush_v(field(gm::word_template, kSubcat));
    b.npop(field(gm::word_token, kSubcat));
}

// Is the number being read an ordinal?
inline bool reading_ordinal(RuleBody& b) {
    return place_tests::same_value(b, global::morphology::number_kind, global::morphology::ordinal_kind);
}

// The walk over a number's words that the agreement bodies share: from the
// word boundary right of `from` up to the one right of `to`, one word unit
// at a time. start_word_walk sets `word` and `limit` and answers the step
// `each` for the first word, or the step `done` when there is none;
// next_word moves `word` on a unit and answers the same way.
inline Label start_word_walk(RuleBody& b, Var from, Var to, Var word, Var limit, Label each, Label done) {
    b.lpta_loadp(from);
    b.lpta_mover(Stream::word);
    b.lpta_storep(word);
    b.lpta_loadp(to);
    b.lpta_mover(Stream::word);
    b.lpta_storep(limit);
    b.startloop(done);
    return b.forall_to_test(word, limit) != 0 ? b.backtrack() : each;
}
inline Label next_word(RuleBody& b, Var word, Var limit, Label each, Label done) {
    return b.forto_adv_upto_r(done, each, each, Stream::word, word, limit) == 2 ? b.backtrack() : done;
}

// Keeps in `end` the place after the word unit at `word`; false when no
// unit is there. `label` is the caller's step.
inline bool word_end_after(RuleBody& b, Var word, Var end, Label label) {
    if (!scan_steps::scan_right_from(b, Stream::word, word) || !scan_steps::passes(b)) return false;
    scan_steps::keep_scan_place(b, label, end);
    return true;
}

// The digit 1 or 2 of the word between `word_start` and `word_end` becomes
// its word in `gender` (um, uma, dois, duas; `digit` takes the value said).
// The word already stands apart, so the space that the word for 1 begins
// with is taken out again: uma, not a space and uma inside one word.
// `space_end` keeps the place after that space; `label` is the caller's
// step. Nothing changes when insert_1_2 fails.
inline void say_one_or_two(RuleBody& b, Var word_start, Var word_end, Var gender, Var digit, std::int16_t value,
                           Var space_end, Label label) {
    b.move_i(digit, value);
    if (b.call<"insert_1_2">(word_start, word_end, gender, digit) != 0) return;
    if (!scan_steps::string_after(b, Stream::inp, word_start, constant::text_input::space_tested)) return;
    scan_steps::keep_scan_place(b, label, space_end);
    b.lpta_rpta_loadp(word_start, space_end);
    b.delete_2pt(Stream::inp, 0);
}

}  // namespace lorvana::number_words
