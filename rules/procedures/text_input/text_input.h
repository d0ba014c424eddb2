// Reading the engine text into the structure (rule module f61_15): get_tok
// and get_input, written but held back from the body table. With them the
// sentence loop would read the input on for ever, since no sentence is
// delimited before the phrasing rules are written; tests put them in place
// with set_test_body.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/runtime/language_record.h"

namespace lorvana {

extern const BodyFunction get_tok;
extern const BodyFunction get_input;

}  // namespace lorvana
