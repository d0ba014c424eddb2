// DialectKey: a language code with its "%u.%u" text of language and
// dialect, the name of a configuration section ("7.0" for 0x70000).
//
// Threads: any thread, on the caller's own key. No lock.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr int kDialectKeyTextMax = 12;

struct DialectKey {
    std::uint32_t code;                   // language << 16 | variant << 8 | dialect
    char text[kDialectKeyTextMax + 1];    // "%u.%u" of language and dialect
};

// The code from the text: digits before the point give the language, the
// digits after it the dialect, each accumulated modulo 256; variant 0.
std::uint32_t dialect_key_parse(DialectKey* key);
// The text from the code, at most 12 characters.
void dialect_key_refresh(DialectKey* key);
// Code 0, the text copied (at most 12 characters), then parsed.
void dialect_key_set_text(DialectKey* key, const char* text);
// A key for the code, its text filled.
DialectKey dialect_key_of(std::uint32_t code);
// The text from the code without the length limit (out holds at least
// 16 bytes).
void dialect_key_format(const DialectKey* key, char* out, int size);
// A new key (ralMemAlloc; the caller frees it) from a section header
// "[a.b]", the brackets removed; null when the arena refuses.
DialectKey* dialect_key_from_section(const char* header);
// The header "[a.b]" as the number a x 10 + b (b is 0 without a point).
std::uint32_t dialect_section_value(const char* header);
// 1 for the codes of the double-byte dialects, else 0.
int dialect_is_double_byte(std::uint32_t code);

inline std::uint8_t code_language(std::uint32_t code) { return static_cast<std::uint8_t>(code >> 16); }
inline std::uint8_t code_variant(std::uint32_t code) { return static_cast<std::uint8_t>(code >> 8); }
inline std::uint8_t code_dialect(std::uint32_t code) { return static_cast<std::uint8_t>(code); }

}  // namespace lorvana
