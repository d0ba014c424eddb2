// Creating and releasing an engine context: the block, the variable tables
// and the globals laid out from the language's layout string, the
// language's own set-up and stores, and the six parts (StatusRecord,
// RuleState, RuvelHeader, OutputRecord, LogicalFileTable, CommandRecord).
//
// Global variables, from byte 176 of the block in layout order (one type
// code per global): 253 32-bit integer, 251 fixed point, 250 pointer: a
// cell of 8 bytes aligned to 4 {i16 type, i16 short, i32 value}; 252 16-bit
// integer: 4 bytes aligned to 2 {i16 -4, i16 value}; 247 token variable:
// aligned to 4 on klatt, else to 2, {i16 stream, i16 field selector} and
// the unit size rounded up to even. Other codes are passed over.
//
// A failed creation gives back exactly what it made, the block last, and
// answers null; a failed store or table copy stops the process (see
// language_data_stores.h).
//
// Threads: the thread that creates or destroys the context (the main
// thread, while the engine object is made or released). The arena calls
// take the arena lock (innermost).
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::uint8_t kLayoutInt32 = 253;
inline constexpr std::uint8_t kLayoutInt16 = 252;
inline constexpr std::uint8_t kLayoutFixed = 251;
inline constexpr std::uint8_t kLayoutPointer = 250;
inline constexpr std::uint8_t kLayoutToken = 247;

// A context for the calling thread's language in force (none: the process
// stops), or null when the arena refuses or the language's set-up fails.
RuleContext* context_create();
// Releases the context and all its parts, with its language in force for
// the duration.
void context_destroy(RuleContext* ctx);
// The same; nothing for a null context.
void context_destroy_checked(RuleContext* ctx);

// Creates the six parts in order: 0, or the first nonzero status (-2 when
// the arena has no room). Destroying runs in the same order and clears the
// six references; a part whose reference is 0 is skipped.
int context_parts_create(RuleContext* ctx);
void context_parts_destroy(RuleContext* ctx);

// 0, or -2; a record made without its name list stays recorded, to be
// given back with the context.
int status_create(RuleContext* ctx);
void status_destroy(RuleContext* ctx);
// The rule state, zeroed, with structure_mode 255: 0, or -2.
int rule_state_create(RuleContext* ctx);
void rule_state_destroy(RuleContext* ctx);

}  // namespace lorvana
