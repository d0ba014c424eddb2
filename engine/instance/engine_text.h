// Engine text as the worker sees it before the rule program reads it: the
// byte classes of the engine's one-byte code (the code page 1252 layout),
// the end-of-text state that decides the pause at the end of an input,
// bracket normalisation, and the pauses after punctuation.
//
// An annotation inside engine text is a backquote not preceded by a
// backslash, up to the next white space. The pause is annotation "p1".
//
// Threads: any thread, on the caller's buffers. No lock.
#pragma once

#include <cstdint>

namespace lorvana {

// 9, 10, 13 and 32.
bool is_engine_space(std::uint8_t byte);
// ASCII letters and digits; 128, 129, 131, 134..138, 140..144, 152..154,
// 156..159; 192..255 except 215 and 247.
bool is_engine_alnum(std::uint8_t byte);
// "!", ",", "-", ".", ":", ";", "?", 150 and 151.
bool is_sentence_punctuation(std::uint8_t byte);
// The double quote, the apostrophe, ")", "]", "}", 146, 148 and 187.
bool is_closing_character(std::uint8_t byte);

// Over text[start, end): skipping closing characters backwards, 1 when the
// last other character is sentence punctuation, 0 when it is not, -1 when
// only closing characters are left.
int ends_with_punctuation(const char* text, std::int32_t start, std::int32_t end);

// End states: 0 none, 1 the text ends a sentence, 2 it ends without
// punctuation (an end-of-input pause is due).
inline constexpr std::int32_t kEndStateNone = 0;
inline constexpr std::int32_t kEndStatePunctuated = 1;
inline constexpr std::int32_t kEndStateOpen = 2;

// The end state of the first `length` bytes of `text`; `previous` when the
// text holds nothing but white space. An annotation in the last word
// decides when the characters before it end with punctuation (1), when it
// is a backquote and one digit 0..4 or "`p" and digits (1), or when it
// holds "[" (2); otherwise the end of the word decides (closing characters
// skipped, words of closing characters alone passed over).
std::int32_t text_end_state(const char* text, std::int32_t length, std::int32_t previous);

// In place: while *text_mode is 0, an opening "[", "{" or "<" that is
// followed by a non-space and does not follow a letter or digit, whose
// matching closer (same-kind openers nest; annotations are skipped) is not
// after white space nor before a letter or digit, becomes "(" and its
// closer ")". An annotation "ts" and a digit sets *text_mode to the digit
// for the rest of the text and later texts.
void normalise_brackets(std::int32_t* text_mode, char* text, std::int32_t length);

// A new text (ralMemAlloc; the caller frees it) with " `p1" after every run
// of one sentence-punctuation character that follows a letter, digit, white
// space or a byte of 128 or more other than 146, 148, 150, 151 and 187, is
// not the text's first character, and is followed by white space, "/",
// "\" or the end; *out_length is its length. Null when nothing is inserted
// (or the arena refuses).
char* insert_punctuation_pauses(const char* text, std::int32_t length, std::int32_t* out_length);

}  // namespace lorvana
