// The text file of a user-dictionary volume: one entry per line, the key,
// a TAB, the value, a newline.
//
// A name comes from the client, so it is used only as a file name: it is
// opened, never interpreted further, and must name a regular file (a
// directory, a device or a FIFO is refused before anything is read or
// written, so that no open can block or act on a device). The file is
// checked through the descriptor that is read or written, not by a second
// look-up of the name.
//
// Threads: the client's thread; no lock (the arena's inside the volume).
#pragma once

#include <cstdint>
#include <cstdio>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

struct DictionaryVolume;
class DictHashTable;

inline constexpr int kDictLineRead = 703;  // characters of one read of a line

// Opens the named file for reading: the name as given or found along PATH
// (find_on_path), at most 263 characters. True with the open file and its
// size; false when the name is too long, not found, not a regular file or
// cannot be opened.
bool dict_file_open_read(const char* name, std::FILE** file, std::int64_t* size);

// Opens (creating or emptying) the named regular file for writing in text
// mode; null when it cannot be opened or is not a regular file.
std::FILE* dict_file_open_write(const char* name);

// Parses one line in place: leading white space skipped; the key runs to
// the first TAB and every key character must name a value of field 0 of
// the user-dictionary stream, trailing white space then removed; the TABs
// and spaces after the key are skipped; in the value every white space
// character becomes a space and every other must again name a value;
// trailing spaces are removed, and a value of nothing but white space is
// one space. True with the key and value (inside the line, or a static
// " "); false for a line to skip (no TAB, an empty key, a character that
// names no value).
bool dictParseLine(RuleContext* ctx, char* line, const char** key, const char** value);

// Reads the file line by line (reads of at most 703 characters, so a
// longer line goes on as the next line) and stores every line that
// parses; lines that do not parse, or that cannot be stored for want of
// memory, are skipped. Reading stops at the end of the file (a last line
// without its newline is not used) or at a line that begins with a zero
// byte.
void loadUserDictionary(DictionaryVolume* volume, RuleContext* ctx, std::FILE* file);

// Writes the table's entries bucket by bucket, each bucket from its head,
// as key, TAB, value, newline (none for a null table): 0, or 1 when the
// file cannot be opened or a write fails.
int dict_file_write(const DictHashTable* table, const char* name);

}  // namespace lorvana
