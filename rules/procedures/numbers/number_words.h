// The steps the Portuguese number words share: a digit tested right or
// left of a place, a word put in place of the digits between two places
// or just before one place, and whether the number is read as an ordinal.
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

// Is the number being read an ordinal?
inline bool reading_ordinal(RuleBody& b) {
    return place_tests::same_value(b, global::morphology::number_kind, global::morphology::ordinal_kind);
}

}  // namespace lorvana::number_words
