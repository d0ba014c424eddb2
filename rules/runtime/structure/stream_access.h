// Stream access by name and number: how many streams there are, their and
// their fields' names, and the few descriptor flags that the Klatt
// parameter map, the synthesis sampler and the user dictionaries read.
//
// Every function reads the schema of the language in force on the calling
// thread and stops the program when there is none (language_in_force.h).
// Stream and field numbers come from callers outside the rules: a number
// that names no stream or field answers null or 0 instead of reading past
// the tables.
//
// Threads: any thread with a language in force (the worker in practice);
// reads static tables only. No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

// The context's stream count (9).
int stream_count(RuleContext* ctx);
// The stream's name, or null for a number that is no stream.
const char* stream_name(int s);
// The name of field k of stream s, or null.
const char* field_name(int s, int k);
// The stream's number of fields, or 0.
int field_count(int s);
// The descriptor's text flag (1 for inp and phone) and time flag (1 for Ms).
int stream_text_flag(int s);
int stream_time_flag(int s);
// 1 when field k of s is a byte or 16-bit enumeration.
int field_is_enumerated(int s, int k);

// For a time stream, the `name` value of the token (32-bit or 16-bit); -1
// for other streams, other name types and a unit that is no token.
std::int32_t time_unit_value(int s, std::uint32_t unit);
// 1 when some value text of field k of s can begin with the character: for
// integers a '-' or a digit; for enumerations a '-' when "undefined" is a
// value name, or the first character of some value name.
int char_may_start_value(int s, int k, int c);

// The field's descriptor, or null for a stream or field number out of
// range (the check the functions above share).
const FieldDescriptor* field_descriptor(int s, int k);

}  // namespace lorvana
