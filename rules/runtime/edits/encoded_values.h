// Strings of encoded values put between lpta and rpta as tokens of one
// stream: the insertion of a typed value string (type byte first) and of a
// bare string of elements of a given type.
//
// An element is stored most significant byte first: a byte element is an
// unsigned byte; a 16-bit or 32-bit element is sign and magnitude (bit 7 of
// its first byte the sign, the value minus the magnitude when set). Each
// element is converted to the type of the stream's `name`; n elements
// become n tokens with n-1 new syncs between them, and lpta ends on the
// sync before the last token (only lpta's unit changes).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Type bytes of a value string: element type -1, -2, -3, -4.
inline constexpr std::uint8_t kValueStringByteEnum = 0xC7;
inline constexpr std::uint8_t kValueStringWordEnum = 0xC8;
inline constexpr std::uint8_t kValueStringInt32 = 0xC9;
inline constexpr std::uint8_t kValueStringInt16 = 0xCA;

// Bytes of one element of the type: 1 for -1, 4 for -3, 2 otherwise.
std::size_t encoded_element_size(std::int16_t element_type);
// The element at `bytes` as a signed number (a byte element is 0..255).
std::int32_t decode_element(const std::uint8_t* bytes, std::int16_t element_type);

// The string's values (length counts the type byte) between lpta and rpta
// in stream s. The type byte alone empties the span (nothing when lpta's
// and rpta's units are already adjacent in s). 1 done; 0 when the string
// is empty, its type byte is unknown, the name of s has no such type or a
// unit could not be made.
int insert_value_string(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t length);

// `count` bytes of elements of the type between lpta and rpta in stream s;
// count 0 (or less than one element) empties the span. Bytes after the
// last whole element are left unread. 1 done, 0 failed.
int insert_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count, std::int16_t element_type);
// The four element types.
int insert_byte_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count);
int insert_int16_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count);
int insert_word_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count);
int insert_int32_values(RuleContext* ctx, int s, const std::uint8_t* string, std::size_t count);

}  // namespace lorvana
