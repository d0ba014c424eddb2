// Tests of the phone at the scan, shared by every body that reads phones:
// a field value, a name or one of several names, a one-phone constant, the
// stress, an obstruent, and whether a phone is there at all.
//
// A test does not move the scan, and no phone at the scan (a stream's end,
// a scan that could not start) fails it; `passes` (scan_steps.h) steps past
// the phone, so that a match holds only when the scan can move on. A
// negated element of a rule ("not FIELD = VALUE") is the plain `!has(...)`:
// a field test changes nothing, so nothing needs undoing, and with no phone
// at the scan the negation holds.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::phone_tests {

using scan_steps::passes;

inline constexpr std::uint8_t kName = field_of(Stream::phone, "name");
inline constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
inline constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
inline constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
inline constexpr std::uint8_t kStress = field_of(Stream::phone, "stress");

consteval std::uint8_t phone(std::string_view name) { return value_of(Stream::phone, "name", name); }
consteval std::uint8_t place(std::string_view v) { return value_of(Stream::phone, "place_of_artic", v); }
consteval std::uint8_t backness(std::string_view v) { return value_of(Stream::phone, "backness", v); }

// Does the phone at the scan have value `v` of field `f`?
inline bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return b.testFldeq(Stream::phone, f, v) == 0; }
// ... and does the scan then step past it?
inline bool has_and_passes(RuleBody& b, std::uint8_t f, std::uint8_t v) { return has(b, f, v) && passes(b); }

// Is the phone at the scan the phone `v` (a value of `name`), or one of
// `names`?
inline bool named(RuleBody& b, std::uint8_t v) { return has(b, kName, v); }
template <std::size_t N>
bool named_any(RuleBody& b, const std::array<std::uint8_t, N>& names) {
    for (std::uint8_t n : names) {
        if (named(b, n)) return true;
    }
    return false;
}

// Is the phone at the scan the phone of the one-phone constant `c`? Unlike
// the field tests, a match moves the scan past the phone.
inline bool named_by(RuleBody& b, Constant c) { return b.test_string_s(Stream::phone, 1, c) == 0; }

// has_and_passes and named_by as tests of their own, for a table of
// function pointers.
template <std::uint8_t Field, std::uint8_t Value>
bool takes_value(RuleBody& b) {
    return has_and_passes(b, Field, Value);
}
template <const Constant& Phone>
bool named_by_constant(RuleBody& b) {
    return named_by(b, Phone);
}

// Is there a phone at the scan at all? A scan starts at the edge of the
// structure too, where a negated test must not hold.
inline bool a_phone(RuleBody& b) {
    return has(b, kClass, value_of(Stream::phone, "class", "con")) ||
           has(b, kClass, value_of(Stream::phone, "class", "vow")) ||
           has(b, kClass, value_of(Stream::phone, "class", "undefined"));
}

// Is the phone at the scan an obstruent: a consonant that is not a
// sonorant? The scan does not move.
inline bool is_obstruent(RuleBody& b) {
    return has(b, kClass, value_of(Stream::phone, "class", "con")) &&
           !has(b, field_of(Stream::phone, "sonority"), value_of(Stream::phone, "sonority", "son"));
}

// Is the phone at the scan back and high (u, u~)?
inline bool is_back_high(RuleBody& b) { return has(b, kBackness, backness("back")) && has(b, kPlace, place("high")); }

// Does the phone at the scan carry stress `k` (a numeric field, read
// through the value stack)?
inline bool stress_is(RuleBody& b, std::int16_t k) {
    if (b.npush_fld(Stream::phone, kStress) != 0) return false;
    b.npush_i(k);
    return b.if_testeq() == 0;
}

}  // namespace lorvana::phone_tests
