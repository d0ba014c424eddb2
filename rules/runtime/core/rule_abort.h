// Aborting the running rules, and the step limit that every walk over units
// keeps so that a damaged chain cannot hang the worker.
//
// Threads: rule_abort runs on the thread that runs the rules; set_abort_flag
// may be called from any thread (the flag is atomic), clear_abort_flag by
// the thread that owns the context; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::int32_t kStepLimit = 200000;
inline constexpr std::int32_t kStepLimitPlusOne = 200001;

// Sets the abort flag and jumps to the running procedure's landing (the key
// in the rule state), or to the thread's enclosing landing when no
// procedure runs. With neither planted there are no running rules to
// leave: the flag stays set and the call returns, so every caller also
// gives up by itself.
void rule_abort(RuleContext* ctx);

void set_abort_flag(RuleContext* ctx);
std::int32_t get_abort_flag(RuleContext* ctx);
void clear_abort_flag(RuleContext* ctx);

// Counts the steps of one walk. step() answers false once the limit is
// reached, after aborting the rules.
struct StepCounter {
    RuleContext* ctx;
    std::int32_t limit;
    std::int32_t steps;

    bool step() {
        if (++steps < limit) return true;
        rule_abort(ctx);
        return false;
    }
};

inline StepCounter step_counter(RuleContext* ctx, std::int32_t limit = kStepLimit) {
    return StepCounter{ctx, limit, 0};
}

}  // namespace lorvana
