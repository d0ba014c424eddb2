// Apart from the other placeholders: this one needs the rules' abort, which
// a program that only lists the written bodies does not link.
#include <cstdio>

#include "rules/runtime/dispatch/rule_placeholders.h"

namespace lorvana {

std::uint64_t abort_unbuilt_primitive(RuleContext* ctx, const char* name) {
    if (rule_trace_requested()) {
        std::fprintf(stderr, "# %s is not built yet: the rules are aborted\n", name);
        std::fflush(stderr);
    }
    rule_abort(ctx);
    return 1;
}

}  // namespace lorvana
