/*
 * Replaces words and spans of text, asking the active user dictionary first and the language's
 * built-in lexicon second. install_user_dictionary_primitives hands the two span operations,
 * lookup and insert-last, to the rule runtime. They are linked through the output record: a lookup
 * that applied a lexicon value leaves the original word and a flag there, and a later insert-last
 * of the same volume reads them.
 */
#include "engine/user_dictionary/user_dictionary_lookup.h"

#include <cstring>

#include "engine/user_dictionary/user_dictionary.h"
#include "engine/user_dictionary/user_dictionary_mixed_case.h"
#include "engine/user_dictionary/user_dictionary_possessive.h"
#include "engine/user_dictionary/user_dictionary_span.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/dictionaries/user_dictionary_calls.h"

namespace lorvana {
namespace {

constexpr std::int32_t kNoTable = 2;
constexpr std::int32_t kNotFound = 5;

constexpr UserDictionaryCalls kCalls = {&user_dict_lookup, &user_dict_insert_last};

// A dictionary with a nonzero status counts as absent, so word and span lookups go on to the
// lexicon.
UserDictionary* usable_active(const OutputRecord* out) {
    UserDictionary* d = out->user_dict_active;
    return d != nullptr && d->status() == 0 ? d : nullptr;
}

const BuiltinLexicon* language_lexicon(RuleContext* ctx) {
    const LanguageRecord* language = context_language(ctx);
    return language == nullptr ? nullptr : language->lexicon;
}

}  // namespace

void install_user_dictionary_primitives() { install_user_dictionary_calls(&kCalls); }

const char* lexicon_find(const BuiltinLexicon* lexicon, int row, const char* key) {
    if (lexicon == nullptr || row < 0 || row >= kUserDictVolumes || lexicon->rows[row] == nullptr || key == nullptr) {
        return nullptr;
    }
    const LexiconEntry* entries = lexicon->rows[row];
    std::int32_t low = 0;
    // Binary search, so each row must be sorted in strcmp order; an empty row gives high = -1 and
    // the loop never runs. With 5 entries the first probe is entry 2, then 0 or 3.
    std::int32_t high = lexicon->counts[row] - 1;
    while (low <= high) {
        const std::int32_t mid = low + (high - low) / 2;
        const int order = std::strcmp(entries[mid].key, key);
        if (order == 0) return entries[mid].value;
        if (order < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return nullptr;
}

const BuiltinLexicon* user_dict_lexicon(RuleContext* ctx) {
    const OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr || out->user_dict_builtin_off != 0) return nullptr;
    return language_lexicon(ctx);
}

const char* userDictWordValue(RuleContext* ctx, const char* word) {
    const OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr) return nullptr;
    if (UserDictionary* d = usable_active(out)) {
        if (const char* value = d->lookup(0, word)) return value;
    }
    return lexicon_find(user_dict_lexicon(ctx), 0, word);
}

// Reads the lexicon through language_lexicon, so user_dict_builtin_off, which silences the lexicon
// in userDictWordValue, has no effect on this test.
bool userDictHasWord(RuleContext* ctx, const char* word) {
    const OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr) return false;
    if (UserDictionary* d = usable_active(out)) {
        if (d->lookup(1, word) != nullptr) return true;
    }
    return lexicon_find(language_lexicon(ctx), 1, word) != nullptr;
}

std::int32_t user_dict_lookup(RuleContext* ctx, std::int32_t n, std::uint32_t left, std::uint32_t right) {
    OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr || n < 0 || n >= kUserDictVolumes) return 1;
    // Cleared before the search starts, so that a later insert-last does not reuse the word of an
    // earlier span.
    out->user_dict_applied[n] = 0;

    if (UserDictionary* d = usable_active(out)) {
        const std::int32_t answer = d->volume(static_cast<std::uint32_t>(n))->replaceSpan(ctx, left, right);
        // Only a missing table or a missing key lets the search go on to the lexicon; success and
        // other failures end it here.
        if (answer != kNoTable && answer != kNotFound) return answer == 0 ? 0 : 1;
    }

    const BuiltinLexicon* lexicon = user_dict_lexicon(ctx);
    if (lexicon != nullptr && lexicon->counts[n] > 0) {
        char* word = out->user_dict_words[n];
        // The word is written into the output record rather than a local buffer because
        // user_dict_insert_last puts it back from there.
        if (!user_dict_span_text(ctx, left, right, word, kUserDictWordSize)) return 1;
        const char* value = lexicon_find(lexicon, n, word);
        // A value that does not fit is treated like a missing one, and the search goes on below.
        if (value != nullptr && user_dict_text_fits(ctx, value)) {
            if (!user_dict_replace_span(ctx, left, right, value)) return 1;
            out->user_dict_applied[n] = 1;
            return 0;
        }
    }

    // Only volume 0 has the further fallbacks: possessive first, and the mixed-case split only
    // when that answers not found.
    if (n != 0) return 1;
    const std::int32_t possessive = lookupPossessive(ctx, left, right);
    if (possessive != kNotFound) return possessive == 0 ? 0 : 1;
    if (lexicon != nullptr && lexicon->split_mixed_case != 0) return mixed_case_split(ctx, left, right);
    return 1;
}

std::int32_t user_dict_insert_last(RuleContext* ctx, std::int32_t n, std::uint32_t left, std::uint32_t right) {
    OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr || n < 0 || n >= kUserDictVolumes) return 1;
    // The flag means that the last lookup of this volume applied a lexicon value, so the span gets
    // the saved word back; otherwise the work falls to the active dictionary's volume.
    if (out->user_dict_applied[n] != 0) {
        return user_dict_replace_span(ctx, left, right, out->user_dict_words[n]) ? 0 : 1;
    }
    UserDictionary* d = usable_active(out);
    if (d == nullptr) return 1;
    return d->volume(static_cast<std::uint32_t>(n))->insertLast(ctx, left, right) == 0 ? 0 : 1;
}

}  // namespace lorvana
