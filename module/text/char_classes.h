// Character classes and canonical normalisation for the text preparation,
// over the compiled-in Unicode tables.
//
// Threads: pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/text/code_point_buffer.h"

namespace lorvana {

// White space of a UTF-16 unit: U+0000..U+0020, U+00A0, U+2000..U+200B,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_space16(char16_t unit);
// White space of a code point: U+0009..U+000D, U+001C..U+0020, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_space32(char32_t cp);
// Drops is_space32 white space at both ends of text[0..*length): moves
// *text and shrinks *length.
void trim32(const char32_t** text, std::size_t* length);
// A to Z, a to z, 0 to 9, 0xAA, 0xB5, 0xBA, 0xC0..0xFF but 0xD7 and 0xF7.
bool is_alnum_latin1(unsigned char byte);
// Format characters (Cf) and the invisible fillers and selectors: U+034F,
// U+115F, U+1160, U+17B4, U+17B5, U+2065, U+3164, U+FE00..U+FE0F, U+FFA0,
// U+E0000..U+E0FFF.
bool is_ignorable(char32_t cp);
// A Basic Multilingual Plane letter (general category L*).
bool is_letter_bmp(char32_t cp);
// A visible sign that is not a letter, a digit, "!", "?" or (in the Basic
// Multilingual Plane) ",", ".", ":", ";".
bool is_symbol(char32_t cp);
// The canonical combining class of cp (0 for starters).
int range_value(char32_t cp);
// Normalisation Form C of text[0..count) into out (cleared first):
// decomposition, canonical ordering, canonical composition. Hangul
// syllables and code points above U+F8FF stay as they are. 1, or 0 when
// memory ran out.
int decompose(const char32_t* text, std::size_t count, CodePointBuffer& out);
// decompose over cps[0..count) in place when the result fits capacity:
// the new count, or 0 when the result does not fit or memory ran out.
std::size_t decompose_in_place(char32_t* cps, std::size_t count, std::size_t capacity);

}  // namespace lorvana
