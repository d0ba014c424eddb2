// Reads of the letters around a place that the phonology bodies share: the
// letters right after or right before a pointer, and whether the letters
// between two pointers are a word of a set. They change nothing but lpta,
// rpta and the scan, and leave no alternative behind.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/program/rule_body.h"

namespace lorvana::phonology {

// Do the `count` letters right after `at` spell `letters`? The scan stays
// after them.
inline bool letters_after_are(RuleBody& b, Var at, Constant letters, std::uint8_t count) {
    return scan_steps::string_after(b, Stream::inp, at, letters, count);
}
// Is the letter right after `at` the one-letter string `letter`?
inline bool letter_after_is(RuleBody& b, Var at, Constant letter) { return letters_after_are(b, at, letter, 1); }

// Do the `count` letters right before `at`, read leftward (the nearest
// first), spell `letters`? The scan stays before them.
inline bool letters_before_are(RuleBody& b, Var at, Constant letters, std::uint8_t count) {
    return scan_steps::string_before(b, Stream::inp, at, letters, count);
}
// Is the letter right before `at` the one-letter string `letter`?
inline bool letter_before_is(RuleBody& b, Var at, Constant letter) { return letters_before_are(b, at, letter, 1); }

// Are the letters from `from` to `to` a word of the word set `set`?
using set_lookup::span_in_set;

}  // namespace lorvana::phonology
