// The possessive rule of the user dictionaries: a word ending in "'s"
// whose stem has a phonetic value gets that value with the possessive
// ending added. It applies only to a language whose name begins with "en".
//
// Threads: the thread that runs the context's rules. No lock; nothing here
// owns a destructor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::size_t kPossessiveValueLimit = 536;  // characters of a stem value
// A possessive value is at most four characters longer.
inline constexpr std::size_t kPossessiveValueSize = kPossessiveValueLimit + 5;

// The possessive form of a stem's value, which must be a phonetic block:
// it holds "`[" (the last one is taken), is at most 536 characters, ends
// with "]", the text between is not empty and holds no "`" or "[", and the
// first "]" after the opener is the last character. With c the character
// before that "]": for c in "szSZCJ" the value loses c and "]" and gets
// ".0", c, "Xz", "]" (c starts a new unstressed syllable); otherwise "]"
// makes way for "s" (c in "ptkfT") or "z", then "]". True with the form in
// `out` (kPossessiveValueSize bytes); false when the value is no block.
bool possessive_value(const char* value, char* out);

// On the span left..right of the user-dictionary stream: 0 replaced (and
// volume 0 marked applied), 3 the span cannot be read or written, 5 the
// rule does not apply (not an "en" language, no "'s" ending, no stem value,
// no phonetic block, or a character the stream cannot hold).
std::int32_t lookupPossessive(RuleContext* ctx, std::uint32_t left, std::uint32_t right);

}  // namespace lorvana
