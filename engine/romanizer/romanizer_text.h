// What the romanizer host does to every text it hands on when no romanizer
// is current: a byte map that blanks control and unassigned code page 1252
// bytes, then an escaping that keeps the rule program from reading the
// text's backslashes, carets, bars and stray backquotes as its own syntax.
//
// Threads: any thread, on the caller's own buffers. No lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace lorvana {

// The 256-entry map: 0x00..0x1F except 0x0A, 0x7F, 0x81..0x84, 0x86..0x89,
// 0x8B, 0x8D..0x90, 0x9B and 0x9D..0x9F become a space; 0x91 and 0x92 an
// apostrophe; every other byte maps to itself.
std::uint8_t romanizer_map_byte(std::uint8_t byte);

// Maps the terminated text in place; a byte listed in `kept` (kept_count
// entries, may be null) passes unchanged.
void romanizer_map_characters(char* text, const std::uint8_t* kept, std::int32_t kept_count);

// How the escaping treats a text.
struct EscapeMode {
    std::int32_t annotation_mode;  // 0: every backquote is text; else only `g, `i and `ui are
    bool escape_bar;               // "|" gets a backslash (the engine reads it as syntax)
};

// The bytes the escaping adds to the first `length` bytes of `text`.
std::int32_t romanizer_escape_room(const char* text, std::int32_t length, EscapeMode mode);

// Writes the escaped form of the first `length` bytes of `text` into `out`
// (at least length + romanizer_escape_room + 1 bytes) and terminates it;
// answers its length. When `stopped` becomes nonzero during the copy the
// output is left empty and the answer is 0.
//   newline      a space, or nothing when the output so far ends in a space
//   "|"          "\|" with escape_bar, else unchanged
//   "\" and c    four backslashes, a space, two more backslashes when c is a
//                backquote, then c (a final backslash has no c)
//   "^"          "\\^"
//   backquote    "\\`" in annotation mode 0, or before "g", "i" or "ui";
//                otherwise unchanged
std::int32_t romanizer_escape(const char* text, std::int32_t length, char* out, EscapeMode mode,
                              const std::atomic<std::int32_t>* stopped);

}  // namespace lorvana
