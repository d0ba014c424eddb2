// The rule-program constants that the text input rules insert and match
// (their contents are in rules/data/text_input.const).
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana {

inline constexpr Constant kInputBlank{1455};        // typed inp " ": the unit that stands for a run of spaces
inline constexpr Constant kLongSpaceMark{1456};     // typed inp: added after a run of two or more spaces
inline constexpr Constant kPhonePlaceholder{1457};  // typed phone GAP: the phone beside a character read into phonetic input
inline constexpr Constant kBlankChar{1458};         // inp " ": a blank unit, as matched

}  // namespace lorvana
