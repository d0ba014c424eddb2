// Reads of an annotation's text that the annotation handlers share: a code
// or value string right after a place, a value that ends the annotation,
// and the steps that take a run of digits reaching the annotation's end
// exactly; and the parameters every handler binds.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::annotations {

// The three parameters of a handler: the sync before the opener, the sync
// after what is read already, and the annotation's end (in and out).
inline void bind_annotation_params(RuleBody& b, Local start, Local at, Local end) {
    b.bind(start, 1);
    b.bind(at, 2);
    b.bind(end, 3);
}

// Does the string `s` of `length` characters follow `at`? The scan then
// stands right after it.
inline bool string_follows(RuleBody& b, Var at, std::uint8_t length, Constant s) {
    return scan_steps::scan_right_from(b, Stream::inp, at) && b.test_string_s(Stream::inp, length, s) == 0;
}

// Does the annotation end right after the one-character string `c`, which
// follows `at`?
inline bool ends_after(RuleBody& b, Var at, Constant c, Var end) {
    if (!string_follows(b, at, 1, c)) return false;
    b.lpta_loadp(end);
    return b.test_ptr() == 0;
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
        return scan_steps::takes(b, Stream::inp, kCharacterType, kDigit) ? at_end : b.backtrack();
    }
    if (step == at_end) {  // At the end, or a further digit.
        b.lpta_loadp(end);
        return b.test_ptr() == 0 ? next : digits;
    }
    b.starttest(invalid);
    return scan_steps::scan_right_from(b, Stream::inp, from) ? digits : b.backtrack();
}

}  // namespace lorvana::annotations
