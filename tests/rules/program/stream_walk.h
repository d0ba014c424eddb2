// Reading a rule context's streams in tests: the units of one stream from
// the begin sync to the end sync, as the text of one of their fields.
#pragma once

#include <string>

namespace lorvana {
struct RuleContext;
}

namespace lorvana::test {

// Field k of stream s's units, as value texts: one blank between two, or
// run together when `run_together` (as the input's letters read).
std::string stream_field_text(RuleContext* ctx, int s, int k, bool run_together = false);

}  // namespace lorvana::test
