/*
 * Decides once per process whether tracing is wanted and, if so, reports on standard error a
 * procedure that has no body.
 */
#include "rules/runtime/dispatch/rule_placeholders.h"

#include <cstdio>
#include <cstdlib>

namespace lorvana {

bool rule_trace_requested() {
    static const bool requested = std::getenv("RUVEL_RULE_TRACE") != nullptr;
    return requested;
}

void note_unwritten_body(const ProcedureRecord* record) {
    if (!rule_trace_requested()) return;
    std::fprintf(stderr, "# %s has no body yet: fails\n", record->name);
    std::fflush(stderr);
}

}  // namespace lorvana
