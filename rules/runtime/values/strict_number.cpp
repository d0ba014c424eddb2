#include "rules/runtime/values/strict_number.h"

#include <cerrno>
#include <cstdlib>

namespace lorvana {
namespace {

// strtol over the whole text: false for trailing characters or an
// overflow of the long itself.
bool whole_long(const char* text, long* value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 0);
    return errno != ERANGE && *end == '\0';
}

}  // namespace

int text_to_int32(const char* text, std::int32_t* out) {
    long value;
    if (!whole_long(text, &value) || value < INT32_MIN || value > INT32_MAX) return 0;
    if (out != nullptr) *out = static_cast<std::int32_t>(value);
    return 1;
}

int text_to_long(const char* text, std::int64_t* out) {
    long value;
    if (!whole_long(text, &value)) return 0;
    if (out != nullptr) *out = value;
    return 1;
}

}  // namespace lorvana
