// Finding files and keeping names: a search along PATH, the running
// program's own directory, and an arena copy of a name.
//
// Threads: any thread; no lock except the arena's (region_strdup_or_null).
// They print nothing and answer 0 or null on failure.
#pragma once

#include <cstddef>

namespace lorvana {

// Path buffers hold at most this many bytes, the terminator included.
inline constexpr std::size_t kPathBufferSize = 260;

// Looks for `name` as given, then in each PATH directory (empty entries are
// skipped; they do not mean the current directory). The file is only opened
// (without waiting) to test that it is a regular file and readable. 1 found, 0 not; on success the
// path that opened is copied into `out` (kPathBufferSize bytes) when given.
// Nothing is ever written past `out`: a path that would not fit is not
// tried.
int find_on_path(const char* name, char* out);

// The directory of the running program with its trailing separator, from
// "/proc/self/exe". 1, or 0 (buffer untouched) when it cannot be read or
// does not fit `size` bytes with its terminator.
int exe_directory(char* out, std::size_t size);

// An arena copy of s; null for null or when the arena refuses.
char* region_strdup_or_null(const char* s);

}  // namespace lorvana
