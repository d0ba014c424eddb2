// Field values as text and back: the text of a unit's field value (value
// names, numbers, "GAP", "---"), the value that a text names, and an
// iterator over the value names of an enumerated field.
//
// value_text answers a process-wide buffer of kValueTextSize bytes and
// parse_field_value answers its value through process-wide result slots;
// the next call overwrites them. They are process-wide because only the one
// engine context running rules uses them, on its worker thread.
//
// Threads: the thread that runs the context's rules, with a language in
// force (fatal without one). No lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::size_t kValueTextSize = 84;

// The text of field k of the token's value: by the field's type
//  -1, -2: its value name ("undefined" as "---", a single blank as "' '");
//          a value outside the list as its number;
//  -3, -4: the number; "GAP" for the undefined value of a key field;
//  other:  "???".
// A stream, field or unit that is none gives "???".
const char* value_text(int s, std::uint32_t unit, int k);
// The same for a value record (a token's data or a token variable's unit).
const char* record_value_text(int s, const void* record, int k);

// The value named by the text for field k of s: 1 with *out_text (the
// accepted text: the text itself for numbers, else the value name, "---"
// for "undefined") and *out_value (the value, in a slot of the field's
// width) set; 0 when the text names no value.
//  -3, -4: the whole text is a number as strtol reads it with base 0, in
//          the 32-bit signed range (a -4 field keeps the low 16 bits);
//  -1, -2: a text of dashes names "undefined" when the field has it; else
//          the first value name that begins with the text.
int parse_field_value(RuleContext* ctx, int s, int k, const char* text, const char** out_text,
                      const void** out_value);
// As parse_field_value, but 0 when the text begins more than one value name
// or names "undefined" more than once.
int parse_field_value_unique(RuleContext* ctx, int s, int k, const char* text, const char** out_text,
                             const void** out_value);
// 1 when parse_field_value would accept the text.
int value_text_valid(int s, int k, const char* text);

// The value names of enumerated field k of s that begin with the prefix
// (a prefix of dashes also yields "undefined"), one per call; null at the
// end. The state lives in the RuvelHeader's name iterator; the prefix must
// stay alive until the iteration ends.
const char* value_names_first(RuleContext* ctx, int s, int k, const char* prefix);
const char* value_names_next(RuleContext* ctx);

}  // namespace lorvana
