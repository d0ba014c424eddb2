// The romanizer hosts' trace: when the environment variable QLM_ROMTAP
// names a file, every host operation of the process writes one line to it
// (texts as lower-case hexadecimal), flushed line by line. The variable is
// read and the file opened ("wb") once per process, on the first host
// operation; a file that cannot be opened leaves tracing off for good.
// Process-wide because one file serves every host.
//
// Threads: any thread. Opening is done once under the C++ static
// initialisation guard; the lines of different hosts share the file
// without a lock of ours (stdio keeps each call whole).
#pragma once

#include <cstdint>
#include <cstdio>

namespace lorvana {

// The trace file, or null when tracing is off.
std::FILE* rom_tap();

// A text part of a line: "-" for a null text, "." for an empty text or a
// length of 0, else each byte as "%02x"; a negative length means the
// string length.
void romTapWriteText(std::FILE* file, const char* text, std::int32_t length);

// `head` (already formatted), the text part, a newline; then a flush.
void rom_tap_text_line(std::FILE* file, const char* head, const char* text, std::int32_t length);
// A whole line given by `line` (its newline included); then a flush.
void rom_tap_line(std::FILE* file, const char* line);

}  // namespace lorvana
