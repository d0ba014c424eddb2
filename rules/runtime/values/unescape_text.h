// Decoding of backslash escapes in a value name, in place.
//
// Threads: any; works on the caller's text only.
#pragma once

namespace lorvana {

// When `open` is not 0 the text must start with it (else -1, the text
// unchanged) and it is skipped. Characters are copied to the start of the
// text up to the `close` character or the end of the text; a backslash
// takes the next character as an escape: b f n r t give 8 12 10 13 9, a
// digit 0 to 7 starts an octal number of at most three digits, any other
// character stands for itself; a backslash at the very end ends the text.
// A terminator is written after the result; answers its length.
int unescape_text(char* text, char open, char close);

}  // namespace lorvana
