// The one-step tests that the consonant transition rules share: a test of
// a row that goes on to its label or to the next alternative.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/phone_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana::durations {

// The phone at the scan has the value: on to `holds`, else the next
// alternative.
inline Label when_phone(RuleBody& b, std::uint8_t f, std::uint8_t v, Label holds) {
    return phone_tests::has(b, f, v) ? holds : b.backtrack();
}

// The phone at the scan is the constant's one phone: on to `holds`, else
// the next alternative.
inline Label when_phone_is(RuleBody& b, Constant phone, Label holds) {
    return phone_tests::named_by(b, phone) ? holds : b.backtrack();
}

}  // namespace lorvana::durations
