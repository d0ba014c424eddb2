// Reads of an annotation's text that the annotation handlers share: a scan
// from a place, a code or value string right after it, and the steps that
// take a run of digits reaching the annotation's end exactly.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::annotations {

// A rightward inp scan from `at`; false when none can be set up there.
inline bool scan_right_from(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.setscan_r(Stream::inp) == 0;
}

// Does the string `s` of `length` characters follow `at`? The scan then
// stands right after it.
inline bool string_follows(RuleBody& b, Var at, std::uint8_t length, Constant s) {
    return scan_right_from(b, at) && b.test_string_s(Stream::inp, length, s) == 0;
}

// The steps of "one or more digits from `from` up to `end` exactly": the
// body's cases for its first step, `digits` and `at_end` all answer this.
// A test is started that resumes at `invalid` when the digits do not
// reach `end`; when they do, the next step is `next`.
inline Label digits_up_to_end(RuleBody& b, Label step, Label digits, Label at_end, Label next, Label invalid,
                              Var from, Var end) {
    constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
    constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
    if (step == digits) {  // One more digit.
        return b.testFldeq(Stream::inp, kCharacterType, kDigit) != 0 || b.advance_tok() != 0 ? b.backtrack() : at_end;
    }
    if (step == at_end) {  // At the end, or a further digit.
        b.lpta_loadp(end);
        return b.test_ptr() == 0 ? next : digits;
    }
    b.starttest(invalid);
    return scan_right_from(b, from) ? digits : b.backtrack();
}

}  // namespace lorvana::annotations
