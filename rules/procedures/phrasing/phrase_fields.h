// The change the phrasing bodies make most: a field of the phrase being
// built (curr_phrase) set to one of its values, through the value stack as
// the compiled assignment does it.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::phrasing {

// Field `field_number` of the phrase being built := `value`, a value of
// that field.
inline void set_phrase_field(RuleBody& b, std::uint8_t field_number, std::uint8_t value) {
    b.npush_s(value);
    b.npop(field(global::phrasing::curr_phrase, field_number));
}

}  // namespace lorvana::phrasing
