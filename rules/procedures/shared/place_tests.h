// Tests of what two cells hold, for a plain C++ decision: whether two
// pointer cells hold the same place or different ones, whether a pointer
// holds none, and
// whether two numeric cells hold the same number. They change nothing a
// body relies on: they move only lpta and rpta (the place tests) or push
// and pop the value stack (the number test), and leave no alternative.
//
// The meaning of a null pointer, for every body: two pointers that hold no
// place hold the same place; a pointer that holds none and one that holds a
// place do not.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana::place_tests {

// Do the pointer cells `x` and `y` hold the same place?
inline bool same_place(RuleBody& b, Var x, Var y) {
    b.lpta_loadpn(x);
    b.rpta_loadpn(y);
    return b.compare_ptas() == 0 && b.testeq() == 0;
}

// Do the pointer cells `x` and `y` hold different places? Places that
// cannot be compared do not count as different either, so this is not
// quite `!same_place`; two cells loaded as pointers can always be.
inline bool different_places(RuleBody& b, Var x, Var y) {
    b.lpta_loadpn(x);
    b.rpta_loadpn(y);
    return b.compare_ptas() == 0 && b.testneq() == 0;
}

// Does the pointer cell hold no place (the place of the null global)?
inline bool is_null(RuleBody& b, Var p) { return same_place(b, p, global::no_unit); }

// Do the numeric cells `x` and `y` hold the same number?
inline bool same_value(RuleBody& b, Var x, Var y) {
    b.npush_v(x);
    b.npush_v(y);
    return b.if_testeq() == 0;
}

}  // namespace lorvana::place_tests
