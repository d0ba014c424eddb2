// The rule-program constants that the driver's procedures read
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
inline constexpr Constant kLeftoverBlank{1476};       // inp " ": dropped from the front of the input left after a sentence

// The texts the registration procedures hand to the host (inp strings).
inline constexpr Constant kLanguageName{1489};        // 16 characters
inline constexpr Constant kSapiLanguageTag{1490};     // 5 characters
inline constexpr Constant kFirstVoiceName{1491};      // 1491 to 1498: the eight voice names

}  // namespace lorvana
