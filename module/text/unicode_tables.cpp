/*
 * Answers character queries by binary search over sorted constant arrays pulled in from the .inc
 * file. The searches are right only while the arrays are in order, so the build checks that order
 * first.
 */
#include "module/text/unicode_tables.h"

#include <algorithm>

namespace lorvana {
namespace {

#include "module/text/unicode_tables.inc"

// Each range must end before the next one starts; touching ranges such as 10 to 20 and 21 to 30
// pass.
constexpr bool ranges_ordered(std::span<const CodeRange> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].first > table[i].last) return false;
        if (i > 0 && table[i - 1].last >= table[i].first) return false;
    }
    return true;
}

static_assert(std::ranges::is_sorted(kDecompositions, {}, &Decomposition::code_point));
static_assert(std::ranges::is_sorted(kCompositionPairs, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}));
static_assert(ranges_ordered(kCombiningClasses));
static_assert(ranges_ordered(kLetterRanges));
static_assert(ranges_ordered(kFormatRanges));

}  // namespace

std::span<const Decomposition> decomposition_table() { return kDecompositions; }
std::span<const CompositionPair> composition_table() { return kCompositionPairs; }
std::span<const CodeRange> combining_class_table() { return kCombiningClasses; }
std::span<const CodeRange> letter_table() { return kLetterRanges; }
std::span<const CodeRange> format_table() { return kFormatRanges; }

const Decomposition* find_decomposition(char32_t cp) {
    const auto it = std::ranges::lower_bound(kDecompositions, cp, {}, &Decomposition::code_point);
    return it != std::end(kDecompositions) && it->code_point == cp ? &*it : nullptr;
}

// Returns 0 when no row holds exactly this pair.
char32_t find_composite(char32_t first, char32_t second) {
    const auto it = std::lower_bound(
        std::begin(kCompositionPairs), std::end(kCompositionPairs), first,
        [second](const CompositionPair& p, char32_t f) {
            // Has to order pairs as the sort check on kCompositionPairs does, first then second,
            // or the search would miss rows.
            return p.first != f ? p.first < f : p.second < second;
        });
    if (it == std::end(kCompositionPairs) || it->first != first || it->second != second) return 0;
    return it->composite;
}

// A range whose stored value is 0 gives the same answer as a character in no range.
std::uint8_t find_range_value(std::span<const CodeRange> table, char32_t cp) {
    // Ranges are disjoint and ordered: the first range ending at or after cp.
    const auto it = std::ranges::lower_bound(table, cp, {}, &CodeRange::last);
    return it != table.end() && it->first <= cp ? it->value : 0;
}

}  // namespace lorvana
