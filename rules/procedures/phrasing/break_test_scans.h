// What the Portuguese phrase-break tests of rule module f61_38 share: the
// word fields they read, their fence (the intonation phrase the word lies
// in), a field test of the word at the scan, and a scan of the words next
// to a word that does not leave its phrase.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::phrasing {

inline constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
inline constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
inline constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");

// The word at the scan has value v of field f; the scan does not move.
inline bool is(RuleBody& b, std::uint8_t f, std::uint8_t v) {
    return scan_steps::unit_has(b, Stream::word, f, v);
}

// The fence of the potential-break tests: the empty one, then the phrase
// the word lies in.
inline void phrase_fence(RuleBody& b) {
    b.fence(0, constant::phrasing::comma_rules_no_fence);
    b.fence(1, constant::phrasing::phrase_unit);
}

// A scan of the words from the edge `at` of the word outward, leftward or
// rightward, that stays in the phrase: none when a phrase boundary lies
// right there, between the word and the next one that way. The fence
// stops a moving scan, but a scan's first step leaves its start freely,
// and the comma that ends a phrase is a boundary at the end of its last
// word: without this a word of the next phrase would count as a neighbour.
inline bool scan_within_phrase(RuleBody& b, Var at, bool rightward) {
    const auto start = [&] {
        return rightward ? scan_steps::scan_right_from(b, Stream::word, at)
                         : scan_steps::scan_left_from(b, Stream::word, at);
    };
    return start() && !scan_steps::boundary_at_scan(b, constant::phrasing::phrase_unit) && start();
}

}  // namespace lorvana::phrasing
