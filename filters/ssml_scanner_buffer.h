// Internal to the SSML tokenizer: its scanner buffer and input routine.
//
// Threads: as the tokenizer (filters/ssml_tokenizer.h).
#pragma once

#include <cstddef>

#include "filters/ssml_tokenizer.h"

namespace lorvana {

// Makes the scanner buffer when the re-initialise flag asks for one; false
// (after scanner_fatal_error) when there is no memory for it.
bool scanner_buffer_ready(SsmlTokenizer& t);

// Reads more of the input until `need` bytes from the scan position are in
// the buffer or the input is used up, and answers how many of them are
// there (at most `need`). The buffer may move: offsets from the position
// stay valid, pointers into it do not. A buffer that cannot grow is a fatal
// error (the answer is then what was there).
std::size_t scanner_lookahead(SsmlTokenizer& t, std::size_t need);

// The byte at offset k from the scan position, or -1 past the end of input.
inline int scanner_byte(SsmlTokenizer& t, std::size_t k) {
    if (t.position + k < t.buffer_filled) return static_cast<unsigned char>(t.buffer[t.position + k]);
    if (scanner_lookahead(t, k + 1) <= k) return -1;
    return static_cast<unsigned char>(t.buffer[t.position + k]);
}

}  // namespace lorvana
