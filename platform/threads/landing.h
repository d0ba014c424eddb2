// Landing places: the non-local exits through which an abort of the running
// rules jumps back to a rule procedure or to the outermost dispatch.
//
// The rule that makes jumping safe: between a planted landing and a jump to
// it, nothing alive may own a destructor or hold a lock. Rule bodies and the
// runtime primitives they call use trivially destructible locals only; a
// jump skips every frame in between without running anything in them.
//
// Use:
//     LandingContext* at = landing_plant(key);
//     if (landing_save(at) == 0) { ...work that may call landing_jump... }
//     else { ...landed: the jump's value was nonzero... }
// landing_save must be expanded in the function that stays alive for as long
// as the landing can be jumped to, which is why it is a macro.
//
// Threads: everything is per thread; a context saved on one thread is only
// ever jumped to on that thread. No locks.
#pragma once

#include <setjmp.h>
#include <cstdint>

namespace lorvana {

// The saved execution context: callee-saved registers, stack and resume
// address, as the platform's non-local jump keeps them (no signal mask).
struct LandingContext {
    sigjmp_buf env;
};

struct LandingPlace {
    std::uint64_t key;
    LandingPlace* next;    // next node of the same bucket
    std::int32_t planted;  // 1 while planted
    LandingContext context;
};

// Saves the context; answers 0, and again the jump's value when resumed.
#define landing_save(context) sigsetjmp((context)->env, 0)

// Resumes after the landing_save that stored `context`. The platform turns a
// value of 0 into 1, so that a landing never looks like a first return.
[[noreturn]] inline void landing_jump(LandingContext* context, std::int32_t value) {
    siglongjmp(context->env, value);
}

// Finds or creates the key's node, marks it planted and records it at the
// current depth (depths 0 to 63 are recorded; deeper plants count only).
LandingContext* landing_plant(std::uint64_t key);
// The key's planted landing, else the enclosing landing, else stops the
// program.
LandingContext* landing_find(std::uint64_t key);
std::int32_t landing_depth();
// Unplants the landings recorded above depth d and sets the depth to d.
void landing_unwind(std::int32_t d);
void landing_set_enclosing(std::uint64_t key);
void landing_clear_enclosing();
// Frees every node: buckets and slots empty, depth 0, no enclosing landing.
void landing_clear_all();
// Unplants every node whose key lies in [low, high); the depth slots and
// the depth stay as they are. Nothing in the running system calls it.
void landing_unplant_range(std::uint64_t low, std::uint64_t high);

}  // namespace lorvana
