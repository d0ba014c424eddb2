// The internal-error log and the trace line, both on the error stream.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/ral/ral.h"
#include "platform/sys/sys.h"

namespace lorvana {

namespace {

// The single vfprintf uses up args, so a caller may only va_end its list afterwards.
void log_line(int level, const char* format, va_list args) {
    if (format == nullptr) return;
    // stdio stream locks are recursive, so the print calls below lock stderr again on this thread
    // without blocking.
    flockfile(stderr);
    std::fprintf(stderr, "log[%d]: ", level);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

constexpr int kInternalErrorLevel = 8;
constexpr int kInternalErrorThreshold = 3;

}  // namespace

void ralLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_line(level, format, args);
    va_end(args);
}

void ralLogInternalError(const char* format, ...) {
    // Compares 9 with 3, so the return is not taken; a format "x %d" with 5 prints "log[8]: x 5".
    if (kRalLogLevel <= kInternalErrorThreshold) return;
    va_list args;
    va_start(args, format);
    log_line(kInternalErrorLevel, format, args);
    va_end(args);
}

void ralTrace(const char* name, std::uint64_t key, int rc) {
    // Tested first, so an untraced operation reads neither clock nor thread id. The key's width of
    // 8 is a minimum: 2 prints as 00000002.
    if (!sysTraceEnabled()) return;
    // One fprintf call, so concurrent lines never interleave.
    std::fprintf(stderr, "ral: %6lu %-28s key=%08lx rc=%d thread=%lx\n",
                 static_cast<unsigned long>(sysTimeMs()), name, static_cast<unsigned long>(key),
                 rc, static_cast<unsigned long>(sysThreadId()));
}

}  // namespace lorvana
