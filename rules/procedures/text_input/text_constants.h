// The constants that the normalisation driver and the sentence structure
// share: the space a token starts with, the separator unit they insert,
// and the fence of the text procedures.
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana::text_input {

inline constexpr Constant kSpaceTested{1120};    // inp " "
inline constexpr Constant kSeparator{1121};      // typed inp " ": a final unit
inline constexpr Constant kTextFence{1122};      // streams inton_phr

// The space's value of the inp name, which the phrase-final test compares.
inline constexpr std::uint8_t kSpaceValue = value_of(Stream::inp, "name", " ");

}  // namespace lorvana::text_input
