// The escaped form of an SSML document: what the tokenizer reads.
//
// The tokenizer matches 7-bit bytes only, so every byte of a UTF-8
// multi-byte sequence travels as BEL (byte 7), its value in decimal and
// another BEL: C3 A1 becomes "\a195\a\a161\a". ASCII bytes stay as they
// are, except numeric character references ("&#65;", "&#x20AC;"), which
// are turned into their UTF-8 bytes and escaped the same way.
//
// Threads: any thread; no state, no lock.
#pragma once

#include <cstddef>

namespace lorvana {

inline constexpr char kEscapeMark = '\a';

// Escapes the text up to its NUL, or up to `length` bytes when that comes
// first (the input is never read past either), writes a NUL and answers the
// output length (0 for no input). The output needs room for 5 * length + 1
// bytes: no input byte grows by more than five.
//   - a byte that starts a UTF-8 sequence (utf8_lead_length 2 to 4) and the
//     bytes after it are each written as BEL, decimal, BEL; a byte that
//     starts no sequence (80 to BF, F8 to FF), or a sequence cut short by the
//     end, ends the conversion there;
//   - "&#" (optionally "x") up to the next ";" is a numeric reference: at
//     most its first 15 characters are read as strtol reads a number (base
//     16 after the x); the low 32 bits, as a code point, go through
//     utf32_to_utf8 and each byte is written plainly when below 0x80 (0
//     writes nothing), else escaped. Without a ";" later in the text the
//     ampersand is a plain byte;
//   - every other byte is copied.
std::size_t xml_escape(const char* input, std::size_t length, char* output);
// The same for a NUL-terminated input.
std::size_t xml_escape(const char* input, char* output);

// Turns every BEL number BEL group back into one byte (the low 8 bits of the
// number, read as strtol reads it) and copies every other byte. Overwrites
// each closing BEL of the input with a NUL while it works. Ends the output
// with a NUL and answers its length up to the first NUL (a group giving 0
// ends the text there); -1 when a BEL has no closing BEL; 0 for no input.
// The output needs as much room as the input.
std::ptrdiff_t xml_unescape(char* input, char* output);

// Length of the UTF-8 sequence that a lead byte starts: 1 below 0x80, 2 for
// C0 to DF, 3 for E0 to EF, 4 for F0 to F7, else -1.
int utf8_lead_length(unsigned char byte);

}  // namespace lorvana
