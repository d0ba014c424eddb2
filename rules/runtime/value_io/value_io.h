// Value input and output on logical files: the runtime primitives with
// which the rule program opens its logical files, reads one typed value at
// a time (read_tvar, most of all one character of `inp` from "wordsin")
// and prints literals, values and stretches of a stream.
//
// Fields: the text read is cut into fields by the conventions of the
// value's stream: its opening and closing quote characters and its text
// flag. In a text stream (`inp`, `phone`) every character is a field of its
// own, blanks too, and a run between two quotes ("|" for `inp`) is one
// field; elsewhere fields are blank-separated words in which quotes group
// blanks. A backslash escape gives one character (\a \b \f \n \r \t \v,
// octal digits, \x and hexadecimal digits, else the character itself).
// A field holds at most kFieldChars characters; a longer one is consumed
// and refused, never written past its buffer (user text reaches here).
//
// Threads: the thread that runs the context's rules, with its language in
// force; no lock. The stop-request word, read here, may be written from
// any thread (atomic).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::size_t kFieldChars = 39;
inline constexpr std::size_t kPrintLineBytes = 80;  // a printed unit's text and separator, terminated

// --- Runtime primitives (symbols 79, 80, 84, 350, 560, 349) ---------------------------

// Opens the logical file of that row for input / output. 1; a file that
// cannot be opened aborts the running rules.
std::int32_t open_input(RuleContext* ctx, std::int32_t row);
std::int32_t open_output(RuleContext* ctx, std::int32_t row);
// Reads one value of the token variable's stream from the row (a signed
// byte) and makes it the `name` of the variable's token: 0 stored; 1 at the
// end of the input, on a stop request, for a text that is no value of the
// stream, or for a variable that is not a whole token of a stream. The
// variable's field selector is -1 afterwards.
std::int32_t read_tvar(RuleContext* ctx, std::int32_t row, void* cell);
// Writes the text with flush: 1, or 0 when the write failed.
std::int32_t print_lit(RuleContext* ctx, std::int32_t row, const char* text);
// Writes the variable's value as text (format_value); a token variable's
// field selector is -1 afterwards.
void print_var(RuleContext* ctx, std::int32_t row, void* cell);
// Prints field k of the units of stream s (bytes) between the stream
// pointers lpta and rpta (print_stream_units); a span that cannot be
// resolved aborts the running rules.
void print_stream(RuleContext* ctx, std::int32_t row, std::int32_t s, std::int32_t k, const char* separator);

// --- Their steps -------------------------------------------------------------------

// What follows a backslash: a character value, or -1 at the end of input.
std::int32_t read_escape(RuleContext* ctx, int row);
// Reads one field of stream s into the destination (kFieldChars + 1 bytes,
// always terminated); *length gets its length, or -1 when it was too long
// (consumed, and nothing beyond the buffer written). Answers the field's
// last character, a newline (10) for a line end with nothing stored, or 0
// at the end of the input.
std::int32_t read_field(RuleContext* ctx, int s, int row, char* destination, std::int32_t* length);
// One value of stream s into a token's data (the stream's unit size): 0
// stored, 1 at the end of the input or for a text that is no value.
std::int32_t read_value(RuleContext* ctx, int row, int s, void* token_data);
// The variable's value as text, written with flush: a 16-bit integer "%d",
// a 32-bit one "%ld", a unit reference "NULL", "dangling" or its number in
// the structure; a field selector of 255 writes nothing; a token field its
// value text (unescaped when it begins with a backslash); anything else
// the empty text.
void format_value(RuleContext* ctx, int row, const void* cell);
// The text of field k of a token's data as the stream's value naming gives
// it; empty for a stream or field that is none.
void token_field_text(const void* token_data, int s, int k, char* destination, std::size_t size);
// Prints field k of every unit of stream s from the position up to `to` or
// the end sync, each text followed by the separator, then erases the last
// separator on a terminal (as many backspaces, then blanks). The walk
// gives up after the step limit (the rules are aborted).
void print_stream_units(RuleContext* ctx, int row, std::uint32_t from, std::uint32_t to, int s, int k,
                        const char* separator);

}  // namespace lorvana
