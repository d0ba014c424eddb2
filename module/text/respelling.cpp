/*
 * Finds the respelling row for a word and writes its replacement. respell_lookup tries the whole
 * word first, then the word without its final s. Each try finds a row through respell_find, which
 * ignores case, and then asks respell_mode_ok whether the case fits. The row and plural flag that
 * result are what emit_respelling takes.
 */
#include "module/text/respelling.h"

#include "module/text/latin1_letters.h"

namespace lorvana {
namespace {

bool has_upper(std::string_view w) {
    for (char c : w)
        if (latin1_is_upper(c)) return true;
    return false;
}

bool has_lower(std::string_view w) {
    for (char c : w)
        if (latin1_is_lower(c)) return true;
    return false;
}

bool ends_in_s(std::string_view w) { return !w.empty() && latin1_fold(w.back()) == 's'; }

}  // namespace

int compare_folded(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so accented letters sort after ASCII; the rows must be
        // sorted the same way for the bisection to work.
        const unsigned char x = latin1_byte(latin1_fold(a[i]));
        const unsigned char y = latin1_byte(latin1_fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

const RespellRow* respell_find(std::string_view word) {
    return find_folded(respelling_rows(), word,
                       [](const RespellRow& row) { return pool_text(row.key); });
}

bool respell_mode_ok(const RespellRow& row, std::string_view word) {
    switch (row.mode) {
    case RespellMode::any_case:
        return true;
    case RespellMode::exact_upper:
    case RespellMode::exact_lower:
        return word == pool_text(row.key);
    case RespellMode::brand:
        // With the key "abCd", the words "abCd", "ABCD", "abcd" and "Abcd" pass, while "aBcd"
        // fails.
        if (word == pool_text(row.key) || !has_upper(word) || !has_lower(word)) return true;
        // Capitalised: an upper case first letter and no other.
        return latin1_is_upper(word.front()) && !has_upper(word.substr(1));
    }
    return false;
}

const RespellRow* respell_lookup(std::string_view word, int* plural_out) {
    *plural_out = 0;
    if (word.empty()) return nullptr;
    const RespellRow* row = respell_find(word);
    if (row != nullptr && respell_mode_ok(*row, word)) return row;
    // Also reached when the whole word has a row but the wrong case for it.
    if (word.size() < 2 || !ends_in_s(word)) return nullptr;
    const std::string_view stem = word.substr(0, word.size() - 1);
    row = respell_find(stem);
    if (row == nullptr || !row->plural || !respell_mode_ok(*row, stem)) return nullptr;
    *plural_out = 1;
    return row;
}

void emit_respelling(WordFixBuffer& out, const RespellRow& row, int plural, char first) {
    const int start = out.length;
    out_write(out, pool_text(row.respelling));
    if (plural) out_putc(out, 's');
    if (out.error || !latin1_is_upper(first)) return;
    // Starts at this respelling's own first byte, so earlier output keeps its case, and skips
    // leading non-letters.
    for (int i = start; i < out.length; ++i) {
        if (latin1_is_letter(out.data[i])) {
            out.data[i] = latin1_upper(out.data[i]);
            return;
        }
    }
}

}  // namespace lorvana
