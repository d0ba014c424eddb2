/*
 * Breaks a mixed-case word in a span of the user-dictionary stream into its parts, unless a listed
 * prefix or a dictionary entry says to keep it whole. The span's text goes into the output
 * record's word buffer for volume 0, and the split text is built beside it in a local buffer. The
 * dictionaries are asked only after a split has been found, and the stream is written only after
 * they have all missed, so each refusal before that leaves the span as it was.
 */
#include "engine/user_dictionary/user_dictionary_mixed_case.h"

#include <cstring>

#include "engine/user_dictionary/user_dictionary_lookup.h"
#include "engine/user_dictionary/user_dictionary_span.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }

bool ends_in_apostrophe_s(const char* word, std::size_t length) {
    return length >= 2 && word[length - 2] == '\'' && word[length - 1] == 's';
}

// A listed prefix followed by a capital keeps the word whole.
bool starts_with_listed_prefix(const BuiltinLexicon* lexicon, const char* word) {
    if (lexicon == nullptr || lexicon->prefixes == nullptr) return false;
    for (const char* const* p = lexicon->prefixes; *p != nullptr; ++p) {
        const std::size_t n = std::strlen(*p);
        // An empty prefix is skipped, as it would match each word. After a match of n characters
        // word[n] is at worst the terminator, which is no capital, so a word equal to the prefix
        // is not kept whole here.
        if (n > 0 && std::strncmp(word, *p, n) == 0 && upper(word[n])) return true;
    }
    return false;
}

}  // namespace

int split_mixed_case_text(const char* word, char* out, std::size_t size) {
    std::size_t at = 0;
    bool inserted = false;
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        const char c = word[i];
        if (upper(c) && i > 0) {
            const char before = word[i - 1];
            // The character at i is not the terminator, so reading i + 1 stays inside the text.
            const char after = word[i + 1];
            bool space = lower(before);
            // In "PowerPoint" the second P follows the lower-case r and gets a space. In
            // "HTMLParser" the P follows L and precedes a, so the space goes before P and not
            // before L.
            if (!space && upper(before) && lower(after)) {
                // A run of capitals with a plural s stays whole.
                const bool plural_s = after == 's' && (word[i + 2] == '\0' || word[i + 2] == '\'');
                space = !plural_s;
            }
            if (space) {
                // One byte stays reserved for the terminator, here and at the copy below.
                if (at + 1 >= size) return -1;
                out[at++] = ' ';
                inserted = true;
            }
        }
        if (at + 1 >= size) return -1;
        out[at++] = c;
    }
    if (size == 0) return -1;
    out[at] = '\0';
    return inserted ? 1 : 0;
}

std::int32_t mixed_case_split(RuleContext* ctx, std::uint32_t left, std::uint32_t right) {
    OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr) return 1;
    char* word = out->user_dict_words[0];
    if (!user_dict_span_text(ctx, left, right, word, kUserDictWordSize) || word[0] == '\0') return 1;
    if (starts_with_listed_prefix(user_dict_lexicon(ctx), word)) return 1;

    char split[kSplitTextSize];
    // Text that does not fit (-1) is treated like text without a split (0).
    if (split_mixed_case_text(word, split, sizeof split) != 1) return 1;

    const std::size_t length = std::strlen(word);
    char known[kUserDictWordSize];
    // The stem is first tried in its own case: for "PowerPoint's" the lookup is "PowerPoint".
    // Three characters are the least that leave a stem.
    if (length >= 3 && length < kUserDictWordSize && ends_in_apostrophe_s(word, length)) {
        std::memcpy(known, word, length - 2);
        known[length - 2] = '\0';
        if (userDictWordValue(ctx, known) != nullptr) return 1;
    }

    std::size_t n = 0;
    // From here on known holds the lower-cased word, and the endings are cut from it in place.
    for (; n < length && n < kUserDictWordSize - 1; ++n) {
        const char c = word[n];
        known[n] = upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    }
    known[n] = '\0';
    if (userDictHasWord(ctx, known)) return 1;
    if (n >= 3 && ends_in_apostrophe_s(known, n)) {
        known[n - 2] = '\0';
        // "powerpoint's" and, in the branch below, "powerpoints" both come down to "powerpoint".
        if (userDictHasWord(ctx, known)) return 1;
    } else if (n >= 2 && known[n - 1] == 's') {
        known[n - 1] = '\0';
        if (userDictHasWord(ctx, known)) return 1;
    }

    if (!user_dict_replace_span(ctx, left, right, split)) return 1;
    out->user_dict_applied[0] = 1;
    return 0;
}

}  // namespace lorvana
