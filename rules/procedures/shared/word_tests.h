// Tests of the word at the scan, shared by every body that reads the word
// stream's fields: the word's counterpart of phone_tests.h.
//
// A test does not move the scan, and no word at the scan (a stream's end,
// a scan that could not start) fails it; `passes` (scan_steps.h) steps past
// the word.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::word_tests {

// Does the word at the scan have value `v` of field `f`?
inline bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return scan_steps::unit_has(b, Stream::word, f, v); }

}  // namespace lorvana::word_tests
