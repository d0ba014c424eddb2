#include "module/text/word_fix_buffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace lorvana {
namespace {

// Makes room for `more` bytes and the NUL after them; false (and the error
// flag) when the buffer would pass what an int length can count or the heap
// refuses.
bool reserve(WordFixBuffer& b, std::size_t more) {
    if (b.error) return false;
    const std::size_t need = static_cast<std::size_t>(b.length) + more + 1;
    if (need <= static_cast<std::size_t>(b.capacity)) return true;
    std::size_t capacity = b.capacity > 0 ? static_cast<std::size_t>(b.capacity) : kWordFixBufferStart;
    while (capacity < need && capacity <= static_cast<std::size_t>(INT_MAX) / 2) capacity *= 2;
    if (capacity < need) {
        b.error = 1;
        return false;
    }
    char* grown = static_cast<char*>(std::realloc(b.data, capacity));
    if (grown == nullptr) {
        b.error = 1;
        return false;
    }
    b.data = grown;
    b.capacity = static_cast<int>(capacity);
    return true;
}

}  // namespace

void out_reset(WordFixBuffer& b) {
    b.length = 0;
    b.error = 0;
    if (b.data != nullptr) b.data[0] = '\0';
}

void out_free(WordFixBuffer& b) {
    std::free(b.data);
    b = WordFixBuffer{};
}

void out_putc(WordFixBuffer& b, char c) {
    if (!reserve(b, 1)) return;
    b.data[b.length++] = c;
    b.data[b.length] = '\0';
}

void out_write(WordFixBuffer& b, std::string_view s) {
    if (!reserve(b, s.size())) return;
    if (!s.empty()) std::memcpy(b.data + b.length, s.data(), s.size());
    b.length += static_cast<int>(s.size());
    b.data[b.length] = '\0';
}

void out_trim_spaces(WordFixBuffer& b) {
    while (b.length > 0 && b.data[b.length - 1] == ' ') --b.length;
    if (b.data != nullptr) b.data[b.length] = '\0';
}

}  // namespace lorvana
