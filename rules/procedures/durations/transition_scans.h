// The scans and tests that the consonant transition rules share: the
// phone just before the transition point, and the one-step tests of a row
// that go on to its label or to the next alternative.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/program/rule_body.h"

namespace lorvana::durations {

// A leftward scan from the transition point: the phone at the scan is the
// one whose transition is timed. 0 when it starts.
inline std::int32_t scan_before_point(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_point);
    return b.setscan_l(Stream::phone);
}

// The phone at the scan has the value: on to `holds`, else the next
// alternative.
inline Label when_phone(RuleBody& b, std::uint8_t f, std::uint8_t v, Label holds) {
    return b.testFldeq(Stream::phone, f, v) == 0 ? holds : b.backtrack();
}

// The phone at the scan is the constant's one phone: on to `holds`, else
// the next alternative.
inline Label when_phone_is(RuleBody& b, Constant phone, Label holds) {
    return b.test_string_s(Stream::phone, 1, phone) == 0 ? holds : b.backtrack();
}

}  // namespace lorvana::durations
