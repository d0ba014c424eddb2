// Getting a span of one stream ready for an edit between lpta and rpta,
// and opening a new sync beside one pointer for the l and r forms.
//
// A span is the units of stream s after the sync at lpta and before the
// sync at rpta. Preparing it realises the pointers (a pending move inside
// a token splits the token), may make new syncs for an empty span, and
// puts both syncs onto s.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/pta.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Modes of prepare_span. Mode 0 takes the span between the two pointers;
// every other mode builds it from lpta alone in lpta's stream, widened over
// coinciding syncs to the left (205, 206) and to the right (205, 207); an
// empty span gets a new sync after lpta (before it for 206, and for 205 at
// the end sync).
inline constexpr int kSpanBetweenPointers = 0;
inline constexpr int kSpanWidenBoth = 205;
inline constexpr int kSpanWidenLeft = 206;
inline constexpr int kSpanWidenRight = 207;

// 0 when the span is ready, 1 when it cannot be prepared: mode 0 with both
// pointers at the same place, a pointer off the structure or without a
// unit, a single-pointer mode at the begin or end sync, a sync that cannot
// join s. Pointers realised and syncs made before a failure stay.
int prepare_span(RuleContext* ctx, int s, int mode);

// A new sync of s just left of rpta becomes lpta's unit (open_left_of), or
// just right of lpta becomes rpta's unit (open_right_of); with `share` it
// also joins every stream of the pointer's sync beside it. 1, or 0 when the
// pointer cannot be realised onto s, stands on the begin (left) or end
// (right) sync, or no sync could be made.
int open_left_of(RuleContext* ctx, int s, int share);
int open_right_of(RuleContext* ctx, int s, int share);

}  // namespace lorvana
