/*
 * Gives a word ending in "'s" a pronunciation made from the phonetic value of its stem.
 * lookupPossessive reads the span, cuts the ending, fetches the stem's value through
 * userDictWordValue and has possessive_value build the new block. The result is checked against
 * the stream before the span is replaced, so a value that cannot be used leaves the text in place
 * and answers that the rule does not apply.
 */
#include "engine/user_dictionary/user_dictionary_possessive.h"

#include <cstring>

#include "engine/user_dictionary/user_dictionary_lookup.h"
#include "engine/user_dictionary/user_dictionary_span.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

constexpr std::int32_t kSpanFailed = 3;
constexpr std::int32_t kNotApplicable = 5;

bool ends_in_apostrophe_s(const char* word, std::size_t length) {
    return length >= 2 && word[length - 2] == '\'' && word[length - 1] == 's';
}

}  // namespace

bool possessive_value(const char* value, char* out) {
    const std::size_t length = std::strlen(value);
    // The limit also bounds the output: at 536 characters the longer branch keeps 534 and adds 7
    // bytes with the terminator, exactly the 541 of kPossessiveValueSize.
    if (length == 0 || length > kPossessiveValueLimit || value[length - 1] != ']') return false;
    const char* opener = nullptr;
    // The search resumes one character after each hit, so opener ends up at the last "`[".
    for (const char* p = std::strstr(value, "`["); p != nullptr; p = std::strstr(p + 1, "`[")) opener = p;
    if (opener == nullptr) return false;
    const char* const inner = opener + 2;
    const char* const close = value + length - 1;
    // "`[]" has nothing inside, and the code below needs a last sound to read.
    if (inner >= close) return false;
    for (const char* q = inner; q < close; ++q) {
        if (*q == '`' || *q == '[' || *q == ']') return false;
    }
    const char c = close[-1];
    // c cannot be the terminator, which strchr would also find, since it lies before the closing
    // bracket. "`[bas]" keeps "`[ba" and becomes "`[ba.0sXz]".
    if (std::strchr("szSZCJ", c) != nullptr) {
        // The last sound starts a new unstressed syllable.
        const std::size_t kept = length - 2;
        std::memcpy(out, value, kept);
        const char tail[] = {'.', '0', c, 'X', 'z', ']', '\0'};
        std::memcpy(out + kept, tail, sizeof tail);
    } else {
        // Only the bracket is dropped here: "`[kat]" becomes "`[kats]", and "`[dag]" becomes
        // "`[dagz]".
        const std::size_t kept = length - 1;
        std::memcpy(out, value, kept);
        out[kept] = std::strchr("ptkfT", c) != nullptr ? 's' : 'z';
        out[kept + 1] = ']';
        out[kept + 2] = '\0';
    }
    return true;
}

std::int32_t lookupPossessive(RuleContext* ctx, std::uint32_t left, std::uint32_t right) {
    const LanguageRecord* language = language_in_force();
    if (language == nullptr || language->language_code == nullptr ||
        std::strncmp(language->language_code, "en", 2) != 0) {
        return kNotApplicable;
    }
    OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr) return kSpanFailed;
    char* word = out->user_dict_words[0];
    if (!user_dict_span_text(ctx, left, right, word, kUserDictWordSize)) return kSpanFailed;
    const std::size_t length = std::strlen(word);
    // A bare "'s" is turned away, since its stem would be empty.
    if (length <= 2 || !ends_in_apostrophe_s(word, length)) return kNotApplicable;

    char stem[kUserDictWordSize];
    std::memcpy(stem, word, length - 2);
    stem[length - 2] = '\0';
    const char* value = userDictWordValue(ctx, stem);
    if (value == nullptr) return kNotApplicable;

    char form[kPossessiveValueSize];
    // Both tests come before the replacement, which clears the span before it inserts.
    if (!possessive_value(value, form) || !user_dict_text_fits(ctx, form)) return kNotApplicable;
    if (!user_dict_replace_span(ctx, left, right, form)) return kSpanFailed;
    out->user_dict_applied[0] = 1;
    return 0;
}

}  // namespace lorvana
