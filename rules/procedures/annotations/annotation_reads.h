// Reads of an annotation's text that the annotation bodies share: a code
// or value string right after a place, a value that ends the annotation,
// a character at the scan, and the steps that take a run of digits
// reaching the annotation's end exactly; the parameters every handler
// binds, and the place before a stream's next unit that their walks start
// and go on from.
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
    return scan_steps::string_after(b, Stream::inp, at, s, length);
}

// Does the annotation end right after the one-character string `c`, which
// follows `at`?
inline bool ends_after(RuleBody& b, Var at, Constant c, Var end) {
    if (!string_follows(b, at, 1, c)) return false;
    b.lpta_loadp(end);
    return b.test_ptr() == 0;
}

// `to` := `from` moved right over the syncs of `s` up to the last one
// before the next unit of `s`.
inline void place_before_next_unit(RuleBody& b, Stream s, Var from, Var to) {
    b.lpta_loadpn(from);
    b.lpta_mover(s);
    b.lpta_storep(to);
}

// Is the one-character string `c` at the scan? A scan alternative resuming
// `otherwise` is planted first: when `c` is not there the body backtracks
// to it, with the scan where it stood; when it is, the alternative is
// dropped and the scan stands after `c`.
inline bool character_at_scan(RuleBody& b, Label otherwise, Constant c) {
    b.bspush_ca_scan(otherwise);
    if (b.test_string_s(Stream::inp, 1, c) != 0) return false;
    b.bspop_boa();
    b.bspop_boa();
    return true;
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
