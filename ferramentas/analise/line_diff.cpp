#include "ferramentas/analise/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lorvana::analise {
namespace {

constexpr std::size_t kContext = 2;
// Above this many cells the changed middle is shown as taken out whole and
// put in whole: a longest common subsequence of it would cost too much
// memory for a diff nobody reads line by line anyway.
constexpr std::size_t kMaxCells = std::size_t{1} << 24;
constexpr std::string_view kTextLine = "text: ";

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// One line of the edit: kept (in both), taken out of `before` or put in
// from `after`; a and b count the lines of each text before it.
struct Edit {
    char kind;  // ' ', '-', '+'
    std::size_t a;
    std::size_t b;
};

// The edit of a[from_a, to_a) into b[from_b, to_b) along a longest common
// subsequence, appended to `edits`.
void middle_edits(const std::vector<std::string_view>& a, std::size_t from_a, std::size_t to_a,
                  const std::vector<std::string_view>& b, std::size_t from_b, std::size_t to_b,
                  std::vector<Edit>& edits) {
    const std::size_t n = to_a - from_a;
    const std::size_t m = to_b - from_b;
    if ((n + 1) * (m + 1) > kMaxCells || n >= UINT16_MAX || m >= UINT16_MAX) {
        for (std::size_t i = from_a; i < to_a; ++i) edits.push_back({'-', i, from_b});
        for (std::size_t j = from_b; j < to_b; ++j) edits.push_back({'+', to_a, j});
        return;
    }
    // lcs[i][j]: the longest common subsequence of a's and b's tails from i, j.
    std::vector<std::uint16_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return lcs[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            at(i, j) = a[from_a + i] == b[from_b + j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                                      : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        // On a tie the line taken out comes first, as diffs show it.
        if (i < n && j < m && a[from_a + i] == b[from_b + j]) {
            edits.push_back({' ', from_a + i++, from_b + j++});
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            edits.push_back({'-', from_a + i++, from_b + j});
        } else {
            edits.push_back({'+', from_a + i, from_b + j++});
        }
    }
}

// The nearest "text: " line at or above line i of `lines`, or empty.
std::string_view text_above(const std::vector<std::string_view>& lines, std::size_t i) {
    for (std::size_t k = std::min(i + 1, lines.size()); k-- > 0;) {
        if (lines[k].substr(0, kTextLine.size()) == kTextLine) return lines[k];
    }
    return {};
}

std::string range(std::size_t first, std::size_t count) {
    // A range of no lines names the line before it, as unified diffs do.
    std::string text = std::to_string(count == 0 ? first : first + 1);
    text += ',';
    text += std::to_string(count);
    return text;
}

}  // namespace

std::string line_diff(std::string_view before, std::string_view after, std::string_view before_name,
                      std::string_view after_name) {
    if (before == after) return "";
    const std::vector<std::string_view> a = lines_of(before);
    const std::vector<std::string_view> b = lines_of(after);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    std::vector<Edit> edits;
    for (std::size_t i = 0; i < prefix; ++i) edits.push_back({' ', i, i});
    middle_edits(a, prefix, a.size() - suffix, b, prefix, b.size() - suffix, edits);
    for (std::size_t k = suffix; k-- > 0;) edits.push_back({' ', a.size() - 1 - k, b.size() - 1 - k});

    std::string out = "--- ";
    out += before_name;
    out += "\n+++ ";
    out += after_name;
    out += '\n';
    if (a == b) {
        // Only the last line feed differs.
        return out + "@@ the texts differ in their last line feed @@\n";
    }
    std::size_t k = 0;
    while (k < edits.size()) {
        if (edits[k].kind == ' ') {
            ++k;
            continue;
        }
        // A hunk: from kContext lines before this change to kContext lines
        // after the last change that follows within 2 kContext kept lines.
        const std::size_t first = k >= kContext ? k - kContext : 0;
        std::size_t last = k;
        for (std::size_t kept = 0, e = k + 1; e < edits.size(); ++e) {
            if (edits[e].kind != ' ') {
                last = e;
                kept = 0;
            } else if (++kept > 2 * kContext) {
                break;
            }
        }
        const std::size_t end = std::min(edits.size(), last + 1 + kContext);
        std::size_t count_a = 0;
        std::size_t count_b = 0;
        for (std::size_t e = first; e < end; ++e) {
            if (edits[e].kind != '+') ++count_a;
            if (edits[e].kind != '-') ++count_b;
        }
        // A line put in belongs to the text above it in the new text.
        const std::string_view label =
            edits[k].kind == '+' ? text_above(b, edits[k].b) : text_above(a, edits[k].a);
        out += "@@ -";
        out += range(edits[first].a, count_a);
        out += " +";
        out += range(edits[first].b, count_b);
        out += " @@";
        if (!label.empty()) {
            out += ' ';
            out += label;
        }
        out += '\n';
        for (std::size_t e = first; e < end; ++e) {
            const std::string_view text = edits[e].kind == '+' ? b[edits[e].b] : a[edits[e].a];
            out += edits[e].kind;
            out += text;
            out += "\n";
        }
        k = end;
    }
    return out;
}

}  // namespace lorvana::analise
