// What the word-class bodies of rule module f61_31 share: the fields they
// read and write, their fences, letters matched in the scan's direction,
// letters that the scan can still pass inside the fence, a word's exact
// letters, a mark on the word's own unit, and one of its phones replaced.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::word_classes {

// The letter fields read, and the word fields written.
inline constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
inline constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");
inline constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
inline constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
inline constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");

// The empty fence, then the word's: scans and counts stay in the word.
inline void word_fence(RuleBody& b) {
    b.fence(0, constant::word_classes::empty_fence);
    b.fence(1, constant::word_classes::word_form_fence);
}

// Do the next `count` letters in the scan's direction spell `letters` (an
// ending matched leftward is stored so, the letter nearest the scan
// first)? The scan moves past them.
inline bool then(RuleBody& b, Constant letters, std::uint8_t count = 1) {
    return b.test_string_s(Stream::inp, count, letters) == 0;
}

// Are there `count` (at most 3) more letters that the scan can pass
// inside the fence? The scan moves past them.
inline bool further(RuleBody& b, int count) {
    return (count < 1 || b.advance_tok() == 0) && (count < 2 || b.advance_tok() == 0) &&
           (count < 3 || b.advance_tok() == 0);
}

// Are the letters from `from` to `to` exactly `letters`?
inline bool letters_are(RuleBody& b, Var from, Var to, Constant letters, std::uint8_t count) {
    return scan_steps::scan_right_from(b, Stream::inp, from) && then(b, letters, count) &&
           scan_steps::scan_is_at(b, to);
}

// field := value on the word between `start` and `end`; false when the
// mark cannot be made.
inline bool mark_word(RuleBody& b, Var start, Var end, std::uint8_t field, std::uint8_t value) {
    b.lpta_rpta_loadp(start, end);
    return b.mark_s(Stream::word, field, value, 0) == 0;
}

// The scan steps over the next phone and keeps the place after it in
// `into`; false when no phone follows inside the fence (`into` unchanged).
inline bool phone_passed_into(RuleBody& b, Label label, Var into) {
    if (!scan_steps::passes(b)) return false;
    scan_steps::keep_scan_place(b, label, into);
    return true;
}

// The phone between `from` and `to` becomes the one phone of `phone`;
// false when the span is empty or a place is unset.
inline bool replace_phone(RuleBody& b, Var from, Var to, Constant phone) {
    b.lpta_rpta_loadp(from, to);
    return b.insert_2pt_s(Stream::phone, 1, phone, 0) == 0;
}

}  // namespace lorvana::word_classes
