// UTF-8 to the engine's one-byte code (the code page 1252 layout), for
// languages whose texts arrive as UTF-8.
//
// Threads: any thread, on the caller's buffers. No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

// Converts `length` bytes of `source` into `output` (length + 1 bytes),
// terminated. Bytes below 128 are copied; 2-, 3- and 4-byte sequences
// (lead bytes 0xC0..0xDF, 0xE0..0xEF, 0xF0..0xF7, then 10xxxxxx bytes) give
// a code point that is looked up in the language's {code point, byte}
// table (when `language` has one), then among the 27 code points that code
// page 1252 places at 0x80..0x9F; any other keeps its low 8 bits. A stored
// byte 0 would end the text early, so it becomes a space. 1 when converted;
// 0 when the source is not valid UTF-8: then `output` holds the source
// bytes unchanged (zero-filled after them).
int utf8_to_engine_text(const char* source, std::int32_t length, char* output, const LanguageRecord* language);

}  // namespace lorvana
