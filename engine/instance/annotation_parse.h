// Reading one backquote annotation of added text: its length, the
// parameter code it sets (0 for none) and its value. An annotation is a
// backquote, letters and, for most codes, a number or a word; it ends at
// the next blank.
//
// Threads: any thread for annotation_parse; language_annotation_parse
// writes one process-wide key without a lock.
#pragma once

#include <cstdint>

#include "engine/language/dialect_key.h"

namespace lorvana {

struct ParsedAnnotation {
    std::int32_t length;  // characters from the backquote; never past the text's NUL
    std::int32_t code;    // 13, 19, 20, 16, 7, 8, 11, 12, 30..32, or 0
    std::int32_t value;   // the number, or for 30..32 the region value of a word copy
    std::int32_t extra;   // 1 for "a" (on), 0 for "d", of the filter codes
};

// `text` points at the backquote of a NUL-terminated text. For the codes
// 30 to 32 the value is a region copy of the word (at most 99 characters)
// that the caller frees (release_annotation).
ParsedAnnotation annotation_parse(const char* text);
// Frees the word copy of the codes 30 to 32.
void release_annotation(ParsedAnnotation* annotation);

// "l" and digits, optionally a point and digits: the language and dialect
// as a key that every call overwrites; null for anything else. `length` =
// the characters read from the backquote.
DialectKey* language_annotation_parse(const char* text, std::int32_t* length);

}  // namespace lorvana
