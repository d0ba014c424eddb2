// A growable byte buffer that one pass of the word fixes writes into. It
// starts at 1024 bytes and doubles; when it cannot grow, its error flag is
// set and every later write is dropped, so a pass can run to its end and be
// judged once. The bytes are always followed by a NUL, not counted.
//
// What callers may use: everything below. A buffer belongs to one thread
// (the module's main thread for the module-owned ones); no locks. Memory
// comes from the ordinary heap.
#pragma once

#include <string_view>

namespace lorvana {

inline constexpr int kWordFixBufferStart = 1024;  // bytes, first capacity

struct WordFixBuffer {
    char* data;    // null until the first write
    int length;    // bytes written
    int capacity;  // bytes held, NUL included
    int error;     // 1 once a growth failed
};

// Empties the buffer and clears its error flag; keeps its memory.
void out_reset(WordFixBuffer& b);

// Releases the memory and zeroes the buffer.
void out_free(WordFixBuffer& b);

// Appends one byte, or the bytes of s.
void out_putc(WordFixBuffer& b, char c);
void out_write(WordFixBuffer& b, std::string_view s);

// The last byte written, or 0 when the buffer is empty.
inline char out_last(const WordFixBuffer& b) { return b.length > 0 ? b.data[b.length - 1] : 0; }

// Drops the spaces at the end.
void out_trim_spaces(WordFixBuffer& b);

}  // namespace lorvana
