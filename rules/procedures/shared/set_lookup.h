// Whether the units of a stream between two places spell a word of a set
// dictionary: the one read of the word lists that bodies of every
// subsystem share. It changes nothing but lpta and rpta.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::set_lookup {

// Are the letters from `from` to `to` a word of the word set `set`? (A
// pointer that holds no place makes no span.)
inline bool span_in_set(RuleBody& b, Var from, Var to, std::int16_t set) {
    b.lpta_rpta_loadp(from, to);
    return b.setd_lookup(Stream::inp, set) == 0;
}

}  // namespace lorvana::set_lookup
