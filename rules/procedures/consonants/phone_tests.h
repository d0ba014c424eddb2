// Tests of the phone at the scan that the consonant rules share: a field
// value, a name or one of several, a one-phone constant, and whether a
// phone is there at all. A test does not move the scan; `passes` steps
// past the phone, so that a match holds only when the scan can move on.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/program/rule_body.h"

namespace lorvana::consonant_phones {

inline constexpr std::uint8_t kName = field_of(Stream::phone, "name");
inline constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
inline constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
inline constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");

consteval std::uint8_t phone(std::string_view name) { return value_of(Stream::phone, "name", name); }
consteval std::uint8_t place(std::string_view v) { return value_of(Stream::phone, "place_of_artic", v); }
consteval std::uint8_t backness(std::string_view v) { return value_of(Stream::phone, "backness", v); }

inline bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return b.testFldeq(Stream::phone, f, v) == 0; }
inline bool named(RuleBody& b, std::uint8_t v) { return has(b, kName, v); }
template <std::size_t N>
bool named_any(RuleBody& b, const std::array<std::uint8_t, N>& names) {
    for (std::uint8_t n : names) {
        if (named(b, n)) return true;
    }
    return false;
}
// A scan starts at the edge of the structure too, where a negated test
// must not hold: is there a phone at the scan at all?
inline bool a_phone(RuleBody& b) {
    return has(b, kClass, value_of(Stream::phone, "class", "con")) ||
           has(b, kClass, value_of(Stream::phone, "class", "vow")) ||
           has(b, kClass, value_of(Stream::phone, "class", "undefined"));
}
// A phone matches only when the scan can move past it.
inline bool passes(RuleBody& b) { return b.advance_tok() == 0; }
// A one-phone constant string: the match moves the scan past the phone.
inline bool named_by(RuleBody& b, Constant c) { return b.test_string_s(Stream::phone, 1, c) == 0; }

inline bool is_back_high(RuleBody& b) { return has(b, kBackness, backness("back")) && has(b, kPlace, place("high")); }

}  // namespace lorvana::consonant_phones
