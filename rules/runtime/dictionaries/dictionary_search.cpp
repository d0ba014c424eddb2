#include "rules/runtime/dictionaries/dictionary_search.h"

#include <cstring>

namespace lorvana {
namespace {

// A key's values and its terminator: a longer stored key is cut there.
constexpr std::size_t kLongestKey = 255;

}  // namespace

int compare_keys(const std::uint8_t* a, const std::uint8_t* a_end, const std::uint8_t* b) {
    for (;; ++a, ++b) {
        const int x = a < a_end ? *a : 0;
        const int y = *b;
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

bool set_keys_contain(const std::uint8_t* data, std::uint32_t total, const std::uint8_t* key) {
    // With no data the first probe would read a byte that is not there, and
    // an empty key would match it: empty data holds nothing.
    if (data == nullptr || total == 0) return false;
    const std::uint8_t* end = data + total;
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t{total} - 1;
    std::int64_t previous = -1;
    for (;;) {
        std::int64_t start = (lo + hi) / 2;
        while (start > 0 && data[start - 1] != 0) --start;
        if (start == previous) return false;
        const int order = compare_keys(data + start, end, key);
        if (order == 0) return true;
        if (order > 0) {
            hi = start - 1;
        } else {
            std::int64_t next = start;
            while (next < total && data[next] != 0) ++next;
            lo = next + 1;
        }
        previous = start;
        if (hi < lo) return false;
    }
}

const std::uint8_t* dict_bsearch(const std::uint8_t* offsets, const std::uint8_t* key_area, std::uint32_t count,
                                 const std::uint8_t* key) {
    if (offsets == nullptr || count == 0) return nullptr;
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t{count} - 1;
    while (lo <= hi) {
        const std::int64_t mid = (lo + hi) / 2;
        std::int16_t offset = 0;
        std::memcpy(&offset, offsets + 2 * mid, 2);
        const std::uint8_t* stored = key_area + offset;
        const int order = compare_keys(stored, stored + kLongestKey, key);
        // Equal keys end together: the entry follows the terminator.
        if (order == 0) return stored + std::strlen(reinterpret_cast<const char*>(key)) + 1;
        if (order > 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}

ActionEntry action_entry(const std::uint8_t* entry) {
    ActionEntry e{};
    e.move_a = entry[0];
    e.move_b = entry[1];
    std::memcpy(&e.label, entry + 2, 2);
    return e;
}

}  // namespace lorvana
