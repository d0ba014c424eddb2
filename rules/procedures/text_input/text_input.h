// Reading the engine text into the structure (rule module f61_15): the
// written bodies of get_tok and get_input, which the body table holds
// guarded. Until misc_chars (the last token procedure of normalize_text)
// and delimit_sentence have bodies, a token no procedure takes gets no
// end or no sentence is closed, so the sentence loop would read on for
// ever: the two run their placeholders (they fail) unless both have a
// body, written or a test's stand-in. misc_chars is written; once
// delimit_sentence is too, the guard is gone. Tests may also put these in
// place with set_test_body, which bypasses the guard.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/runtime/language/language_record.h"

namespace lorvana {

extern const BodyFunction get_tok;
extern const BodyFunction get_input;

}  // namespace lorvana
