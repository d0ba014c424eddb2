// Resolving a stream pointer's pending move against the structure.
#pragma once

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Pointer position results.
inline constexpr int kPtaFailed = 0;      // the pointer has no unit
inline constexpr int kPtaOffEnd = 1;      // beyond the begin or end sync
inline constexpr int kPtaInside = 2;      // strictly inside a token; the move is the distance
inline constexpr int kPtaTouching = 3;    // on a sync after a gap or a zero-length token
inline constexpr int kPtaPlain = 4;       // on a plain sync, or a snap was made

// Walks the pending move and any snap along the pointer's stream, stores the
// unit and the remaining move, and answers one of the results above. Does
// not set the resolved bit.
int pta_position(RuleContext* ctx, Pta& p);

}  // namespace lorvana
