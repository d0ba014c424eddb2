// Cutting the engine text of an utterance (Latin-1, one byte a character)
// into the chunks that the speech job feeds the engine one at a time.
//
// A text longer than kSentenceSplitMin bytes is cut at its sentence ends
// (".", "!" or "?", spaces, an upper-case letter at least kMinChunk bytes
// into the stretch; never after a listed abbreviation, an initial or an
// acronym written with dots). A stretch longer than kMaxChunk bytes is cut
// at the last "...", ".", ",", ";", ":", "!" or "?" and space in reach
// (in that order of preference), else after the last space, else at
// kMaxChunk bytes; each such cut lies at least kMinChunk bytes on.
//
// The chunk list is the module's one list of chunk ends, reused by every
// call and grown by doubling from 32 on the ordinary heap.
//
// Threads: the speech job's thread (the main thread) only; no lock.
#pragma once

namespace lorvana {

inline constexpr int kSentenceSplitMin = 150;
inline constexpr int kMaxChunk = 400;
inline constexpr int kMinChunk = 60;

// The chunk ends of text[0, length), increasing, the last one `length`;
// `count_out` is set to their number. Null with count 0 when memory ran
// out. The list stays valid until the next call.
const int* split_sentences(const char* text, int length, int* count_out);

// Appends the ends of the stretch text[start, end) to the list, which holds
// `count` ends so far, cutting it when it is longer than kMaxChunk bytes.
// The new count, or -1 when memory ran out.
int chunk_split(const char* text, int start, int end, int count);

// Appends one end to the list of `count` ends: count + 1, or -1 when memory
// ran out.
int chunks_add(int count, int end);

}  // namespace lorvana
