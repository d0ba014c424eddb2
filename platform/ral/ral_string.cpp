// Case-insensitive compares in the C locale. The folding is done here
// rather than with tolower() so that a locale set by the host program
// cannot change the answers.
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr unsigned char c_lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// ralStrCompare: both strings non-null.
int str_compare(const char* a, const char* b, int n, bool bounded) {
    if (bounded && n <= 0) return 0;
    for (int i = 0;; ++i) {
        if (bounded && i >= n) return 0;
        const unsigned char ca = c_lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = c_lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == '\0') return 0;
    }
}

// A null string equals only another null string.
bool null_answer(const char* a, const char* b, int* answer) {
    if (a != nullptr && b != nullptr) return false;
    *answer = (a == nullptr && b == nullptr) ? 0 : 1;
    return true;
}

}  // namespace

int ralStrNICmp(int n, const char* a, const char* b) {
    int answer = 0;
    if (null_answer(a, b, &answer)) return answer;
    return str_compare(a, b, n, n > 0);
}

int ralStrICmp(void* /*unused*/, const char* a, const char* b, int n) {
    int answer = 0;
    if (null_answer(a, b, &answer)) return answer;
    return str_compare(a, b, n, true);
}

std::uint32_t ralWideStrLen(const char16_t* s) {
    if (s == nullptr) return 0;
    std::uint32_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

const char16_t* ralWideStrStr(const char16_t* s, const char16_t* pattern) {
    if (s == nullptr || pattern == nullptr) return nullptr;
    for (const char16_t* at = s;; ++at) {
        std::uint32_t i = 0;
        while (pattern[i] != 0 && at[i] == pattern[i]) ++i;
        if (pattern[i] == 0) return at;
        if (*at == 0) return nullptr;
    }
}

}  // namespace lorvana
