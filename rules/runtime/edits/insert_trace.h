// The insert trace: with QLM_INSERT_TAP naming a file, every insertion of
// a token made from a variable writes one line to that file:
//   "ins field %d\tkind %d\tvalue %d\tbetween %d %d\n"
// (stream, value type, value, region values of lpta's and rpta's units).
// The variable is read once per process, at the first insertion; the file
// stays open for the life of the process. Unset, empty, or a file that
// cannot be opened: nothing is written and the variable is not read again.
//
// Threads: the thread that runs the rules; the one-time look is a
// thread-safe static. No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/typed_value.h"

namespace lorvana {

void write_insert_trace(int s, const TypedValue& value, std::uint32_t left, std::uint32_t right);

// The number the trace writes for a value: 16-bit types sign-extended,
// 32-bit types as they are, a byte unsigned, 0 for any other type or no
// data.
std::int32_t insert_trace_value(const TypedValue& value);

}  // namespace lorvana
