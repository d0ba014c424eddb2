/*
 * Prints a printf-style message to stderr, flushes it before the process dies, and calls abort().
 */
#include "platform/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace lorvana {

void qlm_fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    std::abort();
}

}  // namespace lorvana
