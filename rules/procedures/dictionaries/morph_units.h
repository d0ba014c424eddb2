// A morph unit put over a stretch of letters: the dictionaries' root and
// suffix morphs and the suffix strippers' plural, each made in a token of
// the procedure's own.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::morph_units {

// One morph named `name` (a value of the morph stream's name) between
// `from` and `to`, made in the morph token `token`; false when it cannot
// be put there.
inline bool put_morph(RuleBody& b, Var token, Var from, Var to, std::uint8_t name) {
    b.lpta_rpta_loadp(from, to);
    b.settvar_s(token, name);
    return b.insert_2ptv(Stream::morph, token, 0) == 0;
}

}  // namespace lorvana::morph_units
