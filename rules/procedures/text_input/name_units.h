// The units that names and paths are made of, for the address, URL and
// path rules: a name unit is a letter, a digit, "_" or "-"; a path unit is
// a name unit or ".". Each test matches the unit at the scan and steps
// past it, trying the kinds in that order; a unit of another kind leaves
// the scan where it was.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana::text_input {

// Is a letter or a digit at the scan? Nothing moves.
inline bool letter_or_digit_at_scan(RuleBody& b) {
    constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
    constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
    constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
    return scan_steps::unit_has(b, Stream::inp, kCharacterType, kLetter) ||
           scan_steps::unit_has(b, Stream::inp, kCharacterType, kDigit);
}

// A letter or a digit at the scan, stepped past.
inline bool takes_letter_or_digit(RuleBody& b) {
    return letter_or_digit_at_scan(b) && scan_steps::passes(b);
}

inline bool takes_name_unit(RuleBody& b) {
    if (letter_or_digit_at_scan(b)) return scan_steps::passes(b);
    return b.test_string_s(Stream::inp, 1, constant::text_input::dash_char_4) == 0 ||
           b.test_string_s(Stream::inp, 1, constant::word_classes::hyphen) == 0;
}

inline bool takes_path_unit(RuleBody& b) {
    return takes_name_unit(b) || b.test_string_s(Stream::inp, 1, constant::text_input::period) == 0;
}

}  // namespace lorvana::text_input
