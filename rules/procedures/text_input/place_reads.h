// Side-effect-free reads of places in the structure that the text input
// bodies share: whether a unit ends right at a sync or lies anywhere left
// of it, whether a stretch holds no unit. They move only lpta, rpta and the
// scan, which every caller sets again before it uses them. Whether two
// pointers hold one place, or none, is place_tests.h's.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::text_input {

// Does a unit of `s` end right at `at`, with no sync of `s` between it
// and `at`?
inline bool unit_ends_at(RuleBody& b, Var at, Stream s) {
    b.lpta_loadp(at);
    if (b.setscan_l(s) != 0) return false;
    // A gap step that moves means a sync of s comes first.
    if (b.advanc() == 0) return false;
    b.lpta_loadp(at);
    b.setscan_l(s);
    return b.advance_tok() == 0;
}

// Is there a unit of `s` anywhere left of `at`?
inline bool unit_left_of(RuleBody& b, Var at, Stream s) {
    b.lpta_loadp(at);
    return b.setscan_l(s) == 0 && b.advance_tok() == 0;
}

// Does a rightward scan of `s` from `from` reach `to` without passing a
// unit? False also when no scan of `s` can be set up at `from`.
inline bool no_unit_between(RuleBody& b, Var from, Var to, Stream s) {
    b.lpta_loadp(from);
    if (b.setscan_r(s) != 0) return false;
    b.lpta_loadp(to);
    return b.test_ptr() == 0;
}

// Does `opener` stand right before `left` and `closer` right after
// `right`, each the unit next to its place? The marks of a pair of quotes
// or brackets around a stretch.
inline bool enclosed_by(RuleBody& b, Var left, Var right, Constant opener, Constant closer) {
    return scan_steps::string_before(b, Stream::inp, left, opener) &&
           scan_steps::string_after(b, Stream::inp, right, closer);
}

}  // namespace lorvana::text_input
