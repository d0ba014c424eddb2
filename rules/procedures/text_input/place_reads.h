// Side-effect-free reads of places in the structure that the text input
// bodies share: whether two pointers designate one place, whether a unit
// ends right at a sync or lies anywhere left of it, whether a stretch holds
// no unit. They move only lpta, rpta and the scan, which every caller sets
// again before it uses them.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana::text_input {

// Do the pointer cells `x` and `y` hold the same place?
inline bool same_place(RuleBody& b, Var x, Var y) {
    b.lpta_loadpn(x);
    b.rpta_loadpn(y);
    return b.compare_ptas() == 0 && b.testeq() == 0;
}

// Does the pointer cell hold the place of `null_ptr`?
inline bool is_null(RuleBody& b, Var p) { return same_place(b, p, global::text::null_ptr); }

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
