// The module configuration file (the path Speech Dispatcher passes as the
// program's only argument) and the LORVANA_DEPURAR switch.
//
// LORVANA_DEPURAR, when set, not empty and not exactly "0", turns the
// debug log on; it is read first, so the file's "Debug" or "Depurar" line
// overrides it either way.
//
// File format: lines of at most 511 characters (a longer line is read in
// pieces of 511, each taken as a line). Leading spaces and tabs are
// skipped; an empty line or one beginning with "#", a carriage return or a
// line feed is ignored. The key runs to the first space, tab, carriage
// return or line feed; after spaces and tabs the value runs to the first
// carriage return or line feed. Keys "Debug" and "Depurar" (any case) set
// the debug log on when the value's leading decimal integer is not 0 (no
// number reads as 0), off otherwise. Any other key is reported on the
// standard error stream and ignored.
//
// Only a regular file of at most 1 MiB is read: anything else (a
// directory, a FIFO, a device such as /dev/zero, a bigger file) is said so
// in one line on the standard error stream and left unread, and the
// defaults apply as for a missing file, so the module still answers INIT.
//
// Threads: main thread, at start-up.
#pragma once

namespace lorvana {

inline constexpr int kConfigLineMax = 511;          // characters per line read
inline constexpr long kConfigMaxBytes = 1L << 20;   // the largest file read

// Reads LORVANA_DEPURAR and the file at path (null, empty, missing or
// unreadable: only the environment counts). Always 0.
int module_read_config(const char* path);

// One line of the file (as read, with its line feed if any): sets the
// debug flag for a "Debug" or "Depurar" line, reports any other key with
// the file's path.
void config_line(const char* path, const char* line);

}  // namespace lorvana
