// Stream text for the user dictionaries: the value names of a span copied
// into a character buffer, a character string put into a stream as one
// token per character, and a span emptied. With them the small helpers over
// one token's fields that the runtime keeps beside them.
//
// Stream numbers and syncs come from callers outside the rules: a number
// that names no stream, or a null sync, answers 0 (null) and changes
// nothing.
//
// Threads: the thread that runs the context's rules (the worker), with a
// language in force. No lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// The `name` value texts of the tokens of s between the syncs a and b (a
// before b) into the buffer, NUL-ended, at most size - 1 characters.
// Answers the buffer; null when a does not lie before b (equal syncs
// included), or size is 0 (no room for the NUL), and the buffer is then
// left alone. Size 1 writes the NUL only.
char* copy_stream_text(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b, char* buffer, std::size_t size);

// Puts the characters of the text into s just before the sync X, one token
// per character, named by the value whose name is that character. 1 done
// (an empty text makes room before X only); 0 when s has no enumerated
// `name` and no text flag, or a character names no value (the tokens made
// before it stay).
int insert_stream_text(RuleContext* ctx, int s, std::uint32_t x, const char* text);

// Every unit of s between the syncs a and b is removed. Always 1.
int clear_stream_span(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b);

// Field k of the token just before the sync X in s := the value (the
// field's width read from `value`). 1 when a token was marked, else 0.
int mark_token_before(RuleContext* ctx, int s, int k, const void* value, std::uint32_t x);

// Whether the sync X could go without changing what s says: 0 at the begin
// and end syncs; 1 when a sync lies next to X on either side in s; else 1
// when the tokens on both sides agree in every field but `name` and, in a
// stream without time, both names are "GAP"; else 0.
int tokens_alike(RuleContext* ctx, int s, std::uint32_t x);

}  // namespace lorvana
