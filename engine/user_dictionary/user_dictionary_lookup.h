// The rules' side of the user dictionaries: the lookup that replaces a span
// of the user-dictionary stream by its entry (symbol 321) and the call
// that puts the last word back (symbol 326), as the engine installs them
// in the rule runtime (install_user_dictionary_primitives), with the word
// lookups that the possessive rule and the mixed-case splitting share.
//
// A lookup of volume n tries, in order: the dictionary in use; the
// language's built-in lexicon (unless switched off); for volume 0 the
// possessive rule and then, when the lexicon asks for it, mixed-case
// splitting.
//
// Threads: the thread that runs the context's rules (the worker). No lock;
// nothing here owns a destructor, since a walk that gives up aborts the
// rules through these frames.
#pragma once

#include <cstdint>

#include "rules/runtime/language/language_record.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Installs the two operations in the rule runtime. Idempotent; any thread.
void install_user_dictionary_primitives();

// 0 when the span was replaced, 1 otherwise. Volume 0 to 2.
std::int32_t user_dict_lookup(RuleContext* ctx, std::int32_t volume, std::uint32_t left, std::uint32_t right);
// 0 when the last word looked up was put back in place of the span, else 1.
std::int32_t user_dict_insert_last(RuleContext* ctx, std::int32_t volume, std::uint32_t left, std::uint32_t right);

// The word's value: volume 0 of the dictionary in use, else row 0 of the
// built-in lexicon while it is switched on. Null when none has it.
const char* userDictWordValue(RuleContext* ctx, const char* word);
// Whether the word is in volume 1 of the dictionary in use, else in row 1
// of the built-in lexicon.
bool userDictHasWord(RuleContext* ctx, const char* word);

// The value of the key in a lexicon row (sorted by byte order), by
// bisection; null when the row is empty or has no such key.
const char* lexicon_find(const BuiltinLexicon* lexicon, int row, const char* key);

// The context's lexicon while it is switched on, else null.
const BuiltinLexicon* user_dict_lexicon(RuleContext* ctx);

}  // namespace lorvana
