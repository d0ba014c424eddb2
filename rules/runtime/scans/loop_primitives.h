// Loops of the rule program. A loop step answers 1 when it cannot start, 0
// when the loop is over, and 2 when it goes on: then the context's pending
// alternative holds the label to go to, which the body's next
// backtrack_function returns at once.
//
// The loops over tokens (forto_*, forall_*) set up their own scan from the
// loop variable's sync every time, step it along the stream without fences,
// and, going on, commit (reset to the choice frame), turn undo saving on,
// hand over the body label and move the loop variable onto the scan's sync.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Symbol 83: test_label := label; commit; undo saving off.
std::int32_t startloop(RuleContext* ctx, std::int16_t label);

// The common start of a step over tokens: loop_bound, test_label, undo
// saving off, lpta := the variable's unit (resolved), the scan at that
// sync along s with scan_origin set and the pass flag of s set. 0, or 1
// when the variable has no unit or its sync is not on s.
std::int32_t loop_setup(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::uint8_t s, void* variable);

// Symbol 382: one step right across a token; over at the end variable's
// sync or when no step is possible.
std::int32_t forto_adv_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                         std::uint8_t s, void* variable, void* end);
// Symbols 153, 800: one step over the next token toward the end variable,
// going on only while another token follows before it.
std::int32_t forto_adv_upto_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                              std::uint8_t s, void* variable, void* end);
std::int32_t forto_adv_upto_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                              std::uint8_t s, void* variable, void* end);
// Across the coincident syncs toward the end variable, then one token;
// over at the end variable or with no token ahead. Nothing calls them.
std::int32_t forto_range_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                           std::uint8_t s, void* variable, void* end);
std::int32_t forto_range_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                           std::uint8_t s, void* variable, void* end);
// Symbols 548, 446 and the leftward forms: one step over the next token;
// the upto forms go on only while another token follows.
std::int32_t forall_adv_over_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable);
std::int32_t forall_adv_upto_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable);
std::int32_t forall_adv_over_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable);
std::int32_t forall_adv_upto_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                               std::uint8_t s, void* variable);
// The forall starts (nothing calls them): a loop scan leftward, rightward,
// or rightward up to an end variable (over, 0, when the variable already
// stands there); undo saving on, the body label pending, the loop
// variable := the scan's sync; 2, or 1 when the set-up fails.
std::int32_t forall_start_l(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                            std::uint8_t s, void* variable);
std::int32_t forall_start_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                            std::uint8_t s, void* variable);
std::int32_t forall_start_upto_r(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int16_t body,
                                 std::uint8_t s, void* variable, void* end);

// Symbol 160: destination := source (saved for undo first while undo
// saving is on), loop_bound, test_label, commit, both field selectors
// reset; goes on with test_label: 2. The third argument is not read.
std::int32_t forall_cont_from(RuleContext* ctx, std::int16_t label, std::int16_t bound, std::int32_t unused,
                              void* destination, void* source);
std::int32_t forall_cont_from_w(RuleContext* ctx, std::int32_t label, std::int32_t bound, std::int32_t unused,
                                void* destination, void* source);

// Symbol 147: 2 with test_label pending when the two values compare
// equal, else 0.
std::int32_t forall_to_test(RuleContext* ctx, void* a, void* b);
// Symbol 341: undo saving off; 2 with test_label pending when the variable
// is beyond the limit in the step's direction (cmp_result is -1 for a
// negative integer step, else 1), else 0.
std::int32_t for_test(RuleContext* ctx, void* variable, void* limit, void* step);
// Symbol 345: loop_bound := b, test_label := a, undo saving off, the
// variable += step; 0 when it is now beyond the limit (the loop is
// finished), else 2 with test_label pending.
std::int32_t for_adv(RuleContext* ctx, std::int16_t a, std::int16_t b, void* variable, void* limit, void* step);
// Symbol 526: loop_bound := b, test_label := a, commit, the loop-state word
// cleared; 2 with test_label pending.
std::int32_t while_iterate(RuleContext* ctx, std::int16_t a, std::int16_t b);

}  // namespace lorvana
