/*
 * Keeps the abort flag in the rule state and leaves running rules by a jump to a landing.
 */
#include "rules/runtime/core/rule_abort.h"

#include "platform/threads/landing.h"
#include "platform/threads/thread_runtime.h"

namespace lorvana {

void rule_abort(RuleContext* ctx) {
    // Stored before the jump, so that code resuming at the landing already finds the flag set.
    set_abort_flag(ctx);
    const std::uint32_t key = rule_state_of(ctx).landing;
    if (key == 0 && thread_runtime().enclosing_flag == 0) return;
    landing_jump(landing_find(key != 0 ? key : thread_runtime().enclosing_key), 1);
}

void set_abort_flag(RuleContext* ctx) { rule_state_of(ctx).abort_flag.store(1); }

std::int32_t get_abort_flag(RuleContext* ctx) { return rule_state_of(ctx).abort_flag.load(); }

void clear_abort_flag(RuleContext* ctx) { rule_state_of(ctx).abort_flag.store(0); }

}  // namespace lorvana
