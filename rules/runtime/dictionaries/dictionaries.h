// The rule program's dictionary lookups. The key of a lookup is the span
// between the two stream pointers: the `name` values of the tokens of one
// stream from lpta to rpta, read as a string of value numbers.
//  - set dictionaries 0 to 90: lists of keys; setd_lookup tests whether the
//    span is a member of one;
//  - action dictionaries 0 to 6 (grammatical categories, roots, suffixes,
//    character names, abbreviations, tokens, words): each key carries an
//    action label and two moves; actd_lookup stores the label of the
//    span's entry and actd_goto makes it the pending alternative, so that
//    the looking-up procedure resumes at the action of the word.
//
// Dictionary rows (the context's set rows, 36 bytes, and action rows, 40
// bytes) are completed when the context is set up (link_dictionary_row,
// context_setup.h); the data is read-only afterwards.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Byte offsets inside a dictionary row.
inline constexpr std::size_t kDictRowData = 4;       // u32 region value of the data
inline constexpr std::size_t kDictRowStream = 8;     // low byte: stream of the keys
inline constexpr std::size_t kDictRowKeyCount = 12;  // u32
inline constexpr std::size_t kDictRowKeyLength = 16; // u32: values with terminators
inline constexpr std::size_t kDictRowWidth = 24;     // u8: bytes per value
inline constexpr std::size_t kSetDictRowBytes = 36;
inline constexpr std::size_t kActionDictRowBytes = 40;

// Row n of the context's set or action rows; null when there is no such
// row.
const std::uint8_t* set_dict_row(RuleContext* ctx, std::int16_t n);
const std::uint8_t* action_dict_row(RuleContext* ctx, std::int16_t n);

// A span's key: at most this many value bytes, then the terminator.
inline constexpr int kSpanKeyValueBytes = 254;
inline constexpr std::size_t kSpanKeyBufferBytes = 255;

// The key of the span from the sync `from` toward the sync `to` on stream
// s, written into `buffer` (kSpanKeyBufferBytes): the `name` of every token
// passed (width bytes each, as stored), then a 0 byte. The walk stops at
// `to`, at the end sync or after 254 / width steps (a step across a gap
// writes nothing but counts). 1, or 0 with the buffer untouched when a sync
// is not on s.
int span_key(RuleContext* ctx, std::uint32_t from, std::uint32_t to, int s, std::uint8_t* buffer, int width);

// Whether the span's key on stream s is a key of the set of `row`. Never a
// member when the row's stream is not a byte enumeration or the key cannot
// be made.
int set_search(RuleContext* ctx, const std::uint8_t* row, std::uint32_t from, std::uint32_t to, int s);

// The entry of the span's key in the action dictionary of `row`, or null.
const std::uint8_t* dict_lookup(RuleContext* ctx, const std::uint8_t* row, std::uint32_t from, std::uint32_t to);

// From the sync `from` along s, the sync after `count` tokens (gaps crossed
// on the way; 0 stays at `from`); a missing link ends the walk where it is.
// The 200000th step aborts the rules.
std::uint32_t walk_tokens(RuleContext* ctx, std::uint32_t from, int s, int count);

// Rule-facing primitives (runtime symbols 535, 582 and 583).
//
// 0 when the span lpta..rpta on the stream is a key of set n; 1 when it is
// not, when either pointer has no unit, or when set n cannot be used (no
// such set, no data). A span that cannot be resolved aborts the rules.
std::int32_t setd_lookup(RuleContext* ctx, std::uint8_t stream, std::int16_t n);
// 0 when the span's key is in action dictionary n: action_label := its
// label and the pointer variables A and B (either may be null) are set to
// the syncs that the entry's moves reach from lpta; 1 when not found,
// leaving the label and the variables as they were. A span that cannot be
// resolved aborts the rules.
std::int32_t actd_lookup(RuleContext* ctx, std::int16_t n, void* a, void* b);
// The pending alternative := action_label; answers 2.
std::int32_t actd_goto(RuleContext* ctx);

}  // namespace lorvana
