// BufferPair: the two TextBuffers through which the engine and the rules
// exchange text. The input text holds what the engine handed in and the
// rules have not read yet; the output text collects what the rules wrote.
//
// Threads: one at a time: the engine methods between runs of the rules,
// the rules (through their logical files) while they run. No lock; the
// arena calls take the arena lock (innermost).
#pragma once

#include <cstdint>
#include <type_traits>

#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana {

struct BufferPair {
    TextBuffer* input;
    TextBuffer* output;
};
static_assert(std::is_trivially_destructible_v<BufferPair>);

// Two empty buffers; null, with nothing left taken, when the arena refuses.
BufferPair* createBufferPair();
// Frees both buffers and the pair; null is ignored. Answers null.
BufferPair* freeBufferPair(BufferPair* pair);
// The input text := the text, rewound (anything not yet read is dropped).
// 1, also doing nothing for a null pair or text; 0 when it cannot grow (the
// old text stays).
int setBufferText(BufferPair* pair, const char* text);
// Moves n = min(count, output length) characters from the start of the
// output text into the destination (count + 1 bytes) with a terminator,
// stores n, and leaves the output position at the end of what remains.
// 0 for a null pair or output text.
int takeBufferText(BufferPair* pair, char* destination, std::uint32_t count, std::uint32_t* taken);

}  // namespace lorvana
