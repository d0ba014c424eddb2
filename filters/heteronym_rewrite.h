// The heteronym rewrite: ten English words whose pronunciation depends on
// their part of speech get a fixed phonetic form chosen by the word in front
// of them (a determiner or preposition: the noun reading; a word that
// introduces a verb: the verb reading). A form is an inline phonetic
// annotation of the engine text, "`[" + phones with stress marks + "]".
//
// Threads: any thread; the tables are constant. heteronym_rewrite takes the
// arena lock for its output.
#pragma once

#include <span>

namespace lorvana {

struct HeteronymRow {
    const char* word;
    const char* after_determiner;  // null: the word stays as it is there
    const char* after_verb_context;
};

// The rewrite table, in the order it is tried.
std::span<const HeteronymRow> heteronym_rows();
// The words that select the form after a determiner, and those that select
// the form after a verb-context word; both lower case, compared ignoring
// ASCII case.
std::span<const char* const> heteronym_determiners();
std::span<const char* const> heteronym_verb_context_words();

// A new NUL-terminated text in engine memory (ralMemAlloc; the caller frees
// it with ralMemFree), or null when there is no memory for it or no text.
// Words are maximal runs of ASCII letters, digits and apostrophes; every
// other byte is copied as it is. A word equal to a row's word (ignoring ASCII
// case) is replaced by the row's form for the previous word (the nearest
// word before it, across any non-word bytes), when the previous word is in
// one of the lists and the row has that form; otherwise it is copied.
char* heteronym_rewrite(const char* text);

}  // namespace lorvana
