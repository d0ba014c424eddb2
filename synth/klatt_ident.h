// The identification every synthesizer handle carries: entry points refuse
// a handle that KlattNew did not make.
#pragma once

#include "synth/klatt_handle.h"

namespace lorvana {

extern const char kKlattIdent[];

inline bool klatt_handle_ok(const KlattHandle* h) { return h != nullptr && h->ident == kKlattIdent; }

}  // namespace lorvana
