// The rule-program constants that the text input rules insert and match
// (their contents are in rules/data/text_input.const).
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana {

// Reading and counting the input.
inline constexpr Constant kInputBlank{1455};        // typed inp " ": the unit that stands for a run of spaces
inline constexpr Constant kLongSpaceMark{1456};     // typed inp: added after a run of two or more spaces
inline constexpr Constant kPhonePlaceholder{1457};  // typed phone GAP: the phone beside a character read into phonetic input
inline constexpr Constant kBlankChar{1458};         // inp " ": a blank unit, as matched

}  // namespace lorvana

namespace lorvana::text_input {

// The normalisation driver and the sentence structure.
inline constexpr Constant kSpaceTested{1120};    // inp " "
inline constexpr Constant kSeparator{1121};      // typed inp " ": a final unit
inline constexpr Constant kTextFence{1122};      // streams inton_phr

// The space's value of the inp name, which the phrase-final test compares.
inline constexpr std::uint8_t kSpaceValue = value_of(Stream::inp, "name", " ");

}  // namespace lorvana::text_input
