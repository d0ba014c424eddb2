// Compiling rule-data sources in the test process, and the two searches the
// runtime's lookups make over the packed stores, written from their
// descriptions so that a store packed in another order would fail them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ferramentas/rule_data/rule_data.h"

namespace lorvana::rule_data::testing {

struct Compiled {
    RuleData data;
    StoreImages images;
    std::vector<Diagnostic> diags;
};

// Every source of the folder (.const, .set, .actd) and the length table.
inline Compiled compile_folder(const std::filesystem::path& folder, const std::string& lengths_file) {
    Compiled c;
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext == ".const" || ext == ".set" || ext == ".actd") sources.push_back(entry.path().string());
    }
    std::sort(sources.begin(), sources.end());
    const LengthTable lengths = read_lengths((folder / lengths_file).string(), c.diags);
    for (const auto& s : sources) read_source(s, c.data, c.diags);
    check_lengths(c.data, lengths, c.diags);
    c.images = build_images(c.data, c.diags);
    return c;
}

// Membership as the set lookup searches: bisection over byte positions,
// each probe moved back to the start of its key.
inline bool set_search(const std::uint8_t* data, std::size_t total, const Bytes& key) {
    if (total == 0) return false;
    long lo = 0, hi = static_cast<long>(total) - 1, previous = -1;
    for (;;) {
        long start = (lo + hi) / 2;
        while (start > 0 && data[start - 1] != 0) --start;
        if (start == previous) return false;
        const std::uint8_t* stored = data + start;
        std::size_t i = 0;
        while (i < key.size() && stored[i] != 0 && stored[i] == key[i]) ++i;
        const int span = i < key.size() ? key[i] : -1;   // -1: the span's key has ended
        const int here = stored[i] != 0 ? stored[i] : -1;  // -1: the stored key has ended
        if (span == here) return true;
        if (span < here) {
            hi = start - 1;
        } else {
            std::size_t len = 0;
            while (stored[len] != 0) ++len;
            lo = start + static_cast<long>(len) + 1;
        }
        previous = start;
        if (hi < lo) return false;
    }
}

// The action lookup: bisection over the offset table; the entry's address
// (just after the key's terminator) or none.
inline std::optional<std::size_t> dict_bsearch(const Bytes& store, std::size_t at, std::size_t count,
                                               const Bytes& key) {
    const std::size_t area = at + 2 * count;
    long lo = 0, hi = static_cast<long>(count) - 1;
    while (lo <= hi) {
        const long mid = (lo + hi) / 2;
        const auto offset = static_cast<std::int16_t>(store[at + 2 * mid] | (store[at + 2 * mid + 1] << 8));
        const std::size_t p = area + offset;
        Bytes stored;
        for (std::size_t i = p; store[i] != 0; ++i) stored.push_back(store[i]);
        if (stored == key) return p + stored.size() + 1;
        if (key < stored) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return std::nullopt;
}

}  // namespace lorvana::rule_data::testing
