// Punctuation mode "none": the signs that the engine would read aloud are
// blanked (made spaces) in the engine text (Latin-1, one byte a
// character), while sentence punctuation, brackets that enclose words,
// apostrophes inside words and currency signs beside digits stay.
//
// First pass, each byte once in order: letters, digits, the space and the
// bytes below it, ! , . : ; ? - ( ) [ ] { } < >, 0x7F and 0x80..0xA0 stay;
// an apostrophe stays between two letters or digits; $ ¢ £ ¤ ¥ stay next
// to a digit (also across one space); every other byte is blanked.
// Bracket pass, repeated until a pass blanks nothing: an opening bracket
// is blanked at the end, before a space or after a letter or digit; a
// closing one at the start, after a space or before a letter or digit;
// "<" and ">" also when they have no partner, or the partner touches a
// space on the inside.
//
// Threads: any thread; no state.
#pragma once

#include <cstddef>

namespace lorvana {

// Blanks text[0..length) in place.
void blank_punctuation(char* text, std::size_t length);

}  // namespace lorvana
