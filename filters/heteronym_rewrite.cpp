/*
 * Copies a text while swapping listed words for phonetic forms chosen by the word in front.
 * heteronym_rewrite walks the input from left to right; for each run of word bytes it looks for a
 * table row, and only on a hit looks back for the previous word and lets form_for choose. The
 * look-back reads the input and not the output, so an earlier replacement does not influence a
 * later choice. The output is allocated once at its largest possible size, which is why the growth
 * bound must hold for each row.
 */
#include "filters/heteronym_rewrite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// A null form leaves the word alone in that context: "to export" becomes "to `[.0Ek.1spcrt]",
// while "the export" stays as it is. A shorter word or a longer form affects the growth bound
// below.
constexpr HeteronymRow kRows[] = {
    {"decrease", "`[.1di.0kris]", nullptr},
    {"digest", nullptr, "`[.0dX.1JEst]"},
    {"export", nullptr, "`[.0Ek.1spcrt]"},
    {"exports", nullptr, "`[.0Ek.1spcrts]"},
    {"produce", "`[.1pro.0dus]", nullptr},
    {"transfer", nullptr, "`[.0trAns.1fR]"},
    {"transfers", nullptr, "`[.0trAns.1fRz]"},
    {"transplant", nullptr, "`[.0trAnz.1plAnt]"},
    {"transport", nullptr, "`[.0trAn.1spcrt]"},
    {"transports", nullptr, "`[.0trAn.1spcrts]"},
};

constexpr const char* kDeterminers[] = {
    "the", "a",     "an",   "this", "that", "these", "those", "my",   "your", "his",
    "her", "its",   "our",  "their", "some", "any",  "no",    "each", "every", "of",
    "in",  "on",    "for",  "with", "from", "at",    "by",    "into", "about",
};

constexpr const char* kVerbContextWords[] = {
    "to", "will", "would", "shall", "should", "can",  "could", "may",    "might", "must", "i",    "we",
    "you", "they", "he",   "she",   "who",    "and",  "or",    "not",    "please", "let", "helps", "help",
};

constexpr std::size_t form_length(const char* form) {
    return form == nullptr ? 0 : std::string_view(form).size();
}

constexpr std::size_t longest_form() {
    std::size_t longest = 0;
    for (const HeteronymRow& row : kRows) {
        longest = std::max({longest, form_length(row.after_determiner), form_length(row.after_verb_context)});
    }
    return longest;
}

// Every byte of the input grows to at most this many in the output: no word
// is shorter than six letters, no form longer than seventeen.
constexpr std::size_t kGrowth = longest_form() + 2;
// The bound is 17 + 2 = 19 bytes per input byte. A longer form stops the build here, so that the
// bound is looked at again.
static_assert(longest_form() == 17);

// Bytes above 0x7F are not word bytes, so a UTF-8 letter outside ASCII ends a word.
bool is_word_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view word, std::string_view listed) {
    // The size test comes first, since std::equal reads as many bytes of listed as word has.
    return word.size() == listed.size() &&
           std::equal(word.begin(), word.end(), listed.begin(),
                      [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

bool listed_in(std::string_view word, std::span<const char* const> list) {
    return std::ranges::any_of(list, [&](const char* w) { return same_word(word, w); });
}

const HeteronymRow* row_of(std::string_view word) {
    for (const HeteronymRow& row : kRows) {
        if (same_word(word, row.word)) return &row;
    }
    return nullptr;
}

// The word that ends nearest before `start`, skipping non-word bytes; empty
// when only non-word bytes (or nothing) lie in front.
std::string_view previous_word(const char* text, std::size_t start) {
    // Sentence marks and line breaks are skipped as well: in "We can. Export it" the word before
    // Export is can.
    std::size_t end = start;
    while (end > 0 && !is_word_byte(text[end - 1])) --end;
    std::size_t begin = end;
    while (begin > 0 && is_word_byte(text[begin - 1])) --begin;
    return {text + begin, end - begin};
}

const char* form_for(const HeteronymRow& row, std::string_view previous) {
    if (previous.empty()) return nullptr;
    if (listed_in(previous, kDeterminers)) return row.after_determiner;
    if (listed_in(previous, kVerbContextWords)) return row.after_verb_context;
    return nullptr;
}

}  // namespace

std::span<const HeteronymRow> heteronym_rows() { return kRows; }
std::span<const char* const> heteronym_determiners() { return kDeterminers; }
std::span<const char* const> heteronym_verb_context_words() { return kVerbContextWords; }

char* heteronym_rewrite(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    // Keeps 19 * length + 1 within 32 bits: at most 226050910 input bytes, which ask for
    // 4294967291.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 1) / kGrowth) return nullptr;
    auto* out = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(kGrowth * length + 1)));
    if (out == nullptr) return nullptr;

    std::size_t written = 0;
    std::size_t i = 0;
    while (i < length) {
        if (!is_word_byte(text[i])) {
            out[written++] = text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < length && is_word_byte(text[end])) ++end;
        const std::string_view word(text + i, end - i);
        const HeteronymRow* row = row_of(word);
        const char* form = row != nullptr ? form_for(*row, previous_word(text, i)) : nullptr;
        const std::string_view replacement = form != nullptr ? std::string_view(form) : word;
        // replacement carries no NUL; the terminator is added once after the loop.
        std::memcpy(out + written, replacement.data(), replacement.size());
        written += replacement.size();
        i = end;
    }
    out[written] = '\0';
    return out;
}

}  // namespace lorvana
