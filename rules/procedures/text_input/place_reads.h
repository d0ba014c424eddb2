// Side-effect-free reads of places in the structure that the text input
// bodies share: whether a unit ends right at a sync or lies anywhere left
// of it, whether a stretch holds no unit. They move only lpta, rpta and the
// scan, which every caller sets again before it uses them. Whether two
// pointers hold one place, or none, is place_tests.h's.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/procedures/shared/place_tests.h"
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

}  // namespace lorvana::text_input
