// Mixed-case splitting of the user dictionaries: a word such as
// "PowerPoint" or "HTMLParser" is read as its parts ("Power Point",
// "HTML Parser"), unless the dictionaries know the word.
//
// Threads: the thread that runs the context's rules. No lock; nothing here
// owns a destructor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::size_t kSplitTextSize = 160;  // 159 characters and the terminator

// The word with a space before every capital (A to Z) that follows a
// lower-case letter (a to z), and before every capital that follows a
// capital and is followed by a lower-case letter, except when that
// lower-case run is a single "s" at the end of the word or before "'"
// ("URLs" stays whole). 1 with the split text in `out` (size bytes), 0
// when no space was inserted, -1 when the text does not fit.
int split_mixed_case_text(const char* word, char* out, std::size_t size);

// On the span left..right: 0 replaced by the split text (volume 0 marked
// applied); 1 not split (no text, a listed prefix followed by a capital,
// nothing to split, a word or stem the dictionaries know, or an insertion
// that failed).
std::int32_t mixed_case_split(RuleContext* ctx, std::uint32_t left, std::uint32_t right);

}  // namespace lorvana
