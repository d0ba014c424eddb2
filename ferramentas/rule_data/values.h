// Text to value numbers and back, through the value lists of the stream
// schema (the StreamDescriptors the runtime itself reads), and the engine's
// 8-bit character set (Windows code page 1252) in which inp names are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvana::rule_data {

// The stream numbered by `name` (a stream name or a digit 0 to 8), or none.
std::optional<int> stream_number(std::string_view name);
const char* stream_name(int stream);

// 1 when the stream's `name` is a byte enumeration (inp, morph, phone).
bool has_named_values(int stream);

// The first value of the stream's `name` whose name is `name`, or none.
std::optional<std::uint8_t> value_of_name(int stream, std::string_view name);
// The name of value v of the stream's `name` ("" past the list).
std::string name_of_value(int stream, std::uint8_t v);

// Source text (UTF-8, and inside quotes the escapes \" \\ \xNN, the last
// giving a code-page byte directly) to code-page bytes. On failure `error`
// says which character cannot be written in the code page.
bool to_code_page(std::string_view text, bool quoted, std::string& out, std::string& error);
// One code-page byte as UTF-8 (the C1 bytes the code page leaves unassigned
// map to the code points of the same number).
std::string code_page_to_utf8(std::uint8_t byte);
// The code-page text as a quoted source token: printable characters as
// UTF-8, the quote and the backslash escaped, invisible ones as \xNN.
std::string quote_code_page(std::string_view text);

// Sign-magnitude, most significant byte first: bit 7 of the first byte is
// the sign. Range: |v| < 2^15 for 2 bytes, < 2^31 for 4.
std::vector<std::uint8_t> sign_magnitude(std::int64_t v, int width);
std::int64_t from_sign_magnitude(const std::uint8_t* p, int width);

// A decimal, or 0x-prefixed hexadecimal, integer that fills the whole text.
std::optional<std::int64_t> parse_integer(std::string_view text);

}  // namespace lorvana::rule_data
