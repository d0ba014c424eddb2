// The internal-error log and the trace line, both on the error stream.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/ral.h"
#include "platform/sys.h"

namespace lorvana {

void ralLog(int level, const char* format, ...) {
    if (format == nullptr) return;
    flockfile(stderr);
    std::fprintf(stderr, "log[%d]: ", level);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

void ralTrace(const char* name, std::uint64_t key, int rc) {
    if (!sysTraceEnabled()) return;
    // One fprintf call, so concurrent lines never interleave.
    std::fprintf(stderr, "ral: %6lu %-28s key=%08lx rc=%d thread=%lx\n",
                 static_cast<unsigned long>(sysTimeMs()), name, static_cast<unsigned long>(key),
                 rc, static_cast<unsigned long>(sysThreadId()));
}

}  // namespace lorvana
