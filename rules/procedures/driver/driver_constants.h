// The rule-program constants that the driver's variable procedures read
// (their contents are in rules/data/driver.const).
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

inline constexpr std::uint8_t kStreamTotal = 9;

inline constexpr Constant kInitWordPtrsFence{13};     // no stream
inline constexpr Constant kNoUnits{1460};             // a typed inp string without elements
inline constexpr Constant kAllStreams{1461};          // the nine streams
inline constexpr Constant kWordBoundaryFence{1462};   // `word`: syllable walks stay in their word
inline constexpr Constant kPauseAfterWord{1463};      // the pause phone
inline constexpr Constant kPhraseDefaultsFence{1464}; // no stream

}  // namespace lorvana
