// Projection: making a sync of some streams a sync of one more stream,
// placed right after (project_right) or right before (project_left) a
// member sync A of that stream.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// X joins s between the adjacent units P and Q of s: its pass bit set, its
// single flag cleared, its non-sequential flag cleared when s is
// sequential; unless P is Q, X's links on s := P and Q and theirs := X.
void project_join(RuleContext* ctx, std::uint32_t x, std::uint32_t p, std::uint32_t q, int s);

// X onto s just after its member sync A: X becomes the left sync of the
// token that followed A, or sits alone before the next sync D of s; a
// floating X moves to just before D in the chain while the chain is kept.
// 1 done (also when X already is on s); 0 when A is not a sync of s with
// a unit after it, or X is no sync.
int project_right(RuleContext* ctx, std::uint32_t x, std::uint32_t a, int s);
// The mirror: X just before A, the right sync of the token that preceded
// A, or alone after the sync C of s before A (and after C in the chain).
int project_left(RuleContext* ctx, std::uint32_t x, std::uint32_t a, int s);

}  // namespace lorvana
