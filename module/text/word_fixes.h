// Word fixes: the optional rewriting of a segment's engine text after the
// sanitiser, switched by the options word of the settings file.
//   FalaMelhorada (bit 0)      runs of punctuation become a count, "@"
//                              between letters "arroba", words found in the
//                              respelling dictionary are respelled, laughter
//                              becomes "risos", plural acronyms are spelled
//                              with letter names, and words of the current
//                              spelling get back the accents and the
//                              diaeresis of the older one
//   SepararPalavras (bit 2)    words run together in camel case are split
//   NumerosPorDigitos (bit 1)  runs of 6 or more digits are read digit by digit
// The text is Latin-1, one byte per character, throughout.
//
// What callers may use: everything below; the sanitiser calls fix_words.
// Threads: the module's main thread only; fix_words writes into three
// module-owned buffers that every call reuses. The other functions write
// into the pass they are given. No locks.
#pragma once

#include <string_view>

#include "module/text/respelling.h"
#include "module/settings/settings_options.h"
#include "module/text/word_fix_buffer.h"
#include "module/text/word_fix_tables.h"

namespace lorvana {

// Runs the passes that the options ask for (punctuation with bit 0, words
// with bit 0 or 2, digits with bit 1), each over the previous one's output,
// and answers the length of the last output, with *out_text pointing to it
// (NUL-terminated, valid until the next call). With none of those bits the
// text itself is the answer. -1 when a buffer could not grow.
int fix_words(const char* text, int length, SettingsOptions options, const char** out_text);

// Where a word pass writes: its output and the scratch of the folded word.
struct WordFixPass {
    WordFixBuffer& out;
    WordFixBuffer& folded;
};

// The rules of one word or hyphen-free part (whole 0 for a part of a word
// with hyphens): respelling of a part, plural acronyms, camel-case
// splitting (bit 2), then fix_word.
void fix_acronym(WordFixPass& pass, std::string_view word, bool bit0, bool bit2, bool whole);
// The rules of one word (bit 0; otherwise it is written unchanged):
// respelling, the exception list, laughter, diaeresis and acute accents,
// and the endings.
void fix_word(WordFixPass& pass, std::string_view word, bool bit0);

// Applies one rule to a word of `length` bytes whose folded form is
// `folded`: at every place where the pattern matches the folded word, the
// letter at the rule's position gets the rule's letter (upper case kept).
// Answers the number of letters replaced.
int apply_char_rule(const CharRule& rule, const char* folded, char* word, int length);

}  // namespace lorvana
