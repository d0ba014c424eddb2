// The identification every synthesizer handle carries: entry points refuse
// a handle that KlattNew did not make.
#pragma once

#include "synth/klatt_handle.h"

namespace lorvana {

extern const char kKlattIdent[];

// Compared by address, not by text: following the first word of a block
// that KlattNew did not make could fault, and a copy of the text elsewhere
// would pass a text comparison.
inline bool klatt_handle_ok(const KlattHandle* h) { return h != nullptr && h->ident == kKlattIdent; }

}  // namespace lorvana
