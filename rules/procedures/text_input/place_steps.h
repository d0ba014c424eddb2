// Small steps on places that the text input bodies share. Unlike the reads
// of place_reads.h they change something: a separator unit or a token
// separator put into inp before a place, or a pointer moved on to the
// place before the next unit of a stream.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana::text_input {

// One separator unit in inp right before `at`; `before` := the sync before
// it.
inline void insert_separator_before(RuleBody& b, Var at, Var before) {
    b.lpta_loadp(at);
    b.rpta_loadp(at);
    b.insert_l(Stream::inp, 2, constant::text_input::separator, 0);
    b.lpta_storep(before);
}

// A token separator in inp right before `at`, so that what follows is a
// token of its own.
inline void token_separator_before(RuleBody& b, Var at) {
    b.rpta_loadp(at);
    b.insert_l(Stream::inp, 3, constant::text_input::token_separator, 0);
}

// `to` := `from` moved right over the syncs of `s` up to the last one
// before the next unit of `s`.
inline void before_next_unit(RuleBody& b, Stream s, Var from, Var to) {
    b.lpta_loadp(from);
    b.lpta_mover(s);
    b.lpta_storep(to);
}

}  // namespace lorvana::text_input
