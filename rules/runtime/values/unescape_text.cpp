/*
 * Rewrites a text over itself with one read and one write position; each character written uses up
 * at least one read, so writing never overtakes reading.
 */
#include "rules/runtime/values/unescape_text.h"

namespace lorvana {
namespace {

bool octal_digit(char c) { return c >= '0' && c <= '7'; }

char escaped(char c) {
    switch (c) {
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        default: return c;
    }
}

}  // namespace

int unescape_text(char* text, char open, char close) {
    const char* in = text;
    if (open != 0) {
        if (*in != open) return -1;
        ++in;
    }
    char* out = text;
    while (*in != '\0' && *in != close) {
        char c = *in++;
        if (c == '\\') {
            // Reading past the terminator would leave the text.
            if (*in == '\0') break;
            if (octal_digit(*in)) {
                int value = 0;
                // The digits 101 give 65; three digits can reach 511, of which the cast to char
                // keeps the low 8 bits.
                for (int digits = 0; digits < 3 && octal_digit(*in); ++digits) value = value * 8 + (*in++ - '0');
                c = static_cast<char>(value);
            } else {
                // An escaped close character is consumed here, so it does not end the loop.
                c = escaped(*in++);
            }
        }
        *out++ = c;
    }
    *out = '\0';
    return static_cast<int>(out - text);
}

}  // namespace lorvana
