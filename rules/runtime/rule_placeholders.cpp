/*
 * Reports rule bodies and primitives that have not been written, on stderr and only under
 * RUVEL_RULE_TRACE; for a primitive the rules are aborted with or without tracing.
 */
#include "rules/runtime/rule_placeholders.h"

#include <cstdio>
#include <cstdlib>

namespace lorvana {

bool rule_trace_requested() {
    // The environment is read once, at the first call.
    static const bool requested = std::getenv("RUVEL_RULE_TRACE") != nullptr;
    return requested;
}

void note_unwritten_body(const ProcedureRecord* record) {
    if (!rule_trace_requested()) return;
    std::fprintf(stderr, "# %s has no body yet: fails\n", record->name);
    std::fflush(stderr);
}

std::uint64_t abort_unbuilt_primitive(RuleContext* ctx, const char* name) {
    if (rule_trace_requested()) {
        std::fprintf(stderr, "# %s is not built yet: the rules are aborted\n", name);
        std::fflush(stderr);
    }
    rule_abort(ctx);
    return 1;
}

}  // namespace lorvana
