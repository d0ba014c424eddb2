// The span of the user-dictionary stream between two syncs, as the user
// dictionaries read and replace it: its text, its replacement by a text
// (one unit per character), and whether a text can be written into the
// stream at all.
//
// The stream is the one the output record names (setUserDictStream); a
// context without an output record or without a valid stream has no span.
//
// Threads: the thread that runs the context's rules, with a language in
// force. No lock. Nothing here owns a destructor: a walk that gives up
// aborts the rules through these frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The user-dictionary stream, or -1 when the context has none.
int user_dict_stream(RuleContext* ctx);

// Both syncs pass the stream.
bool user_dict_span_passes(RuleContext* ctx, std::uint32_t left, std::uint32_t right);

// The value names of the span into the buffer (size - 1 characters at
// most, NUL-ended): true, or false when either sync does not pass the
// stream or the text cannot be copied.
bool user_dict_span_text(RuleContext* ctx, std::uint32_t left, std::uint32_t right, char* buffer, std::size_t size);

// Removes every unit of the stream between the syncs, marks the structure
// changed and puts the text in before the right sync: true, or false when
// a character names no value of the stream.
bool user_dict_replace_span(RuleContext* ctx, std::uint32_t left, std::uint32_t right, const char* text);

// True when every character of the text but the spaces names a value of
// field 0 of the stream.
bool user_dict_text_fits(RuleContext* ctx, const char* text);

// True when the character names a value of field 0 of the stream.
bool user_dict_char_fits(RuleContext* ctx, char c);

}  // namespace lorvana
