/*
 * Turns one backquote annotation into a length, a parameter code and a value. annotation_parse
 * picks the case by the character after the backquote and hands the filter and voice letters to
 * helpers that share read_number. An unknown letter still gets a length, with code 0. The language
 * annotation counts as unknown there: language_annotation_parse reads it and answers with the
 * address of the shared language_key.
 */
#include "engine/instance/annotation_parse.h"

#include <cstring>

#include "platform/region/region.h"

namespace lorvana {
namespace {

constexpr int kWordMax = 99;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool ends_word(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A signed decimal number at p: its characters (0 when there is none) and
// its value, wrapping as a 32-bit word would.
int read_number(const char* p, std::int32_t* value) {
    int n = 0;
    bool negative = false;
    if (p[0] == '-' || p[0] == '+') {
        negative = p[0] == '-';
        n = 1;
    }
    // A sign without a digit is no number; *value is left untouched, so callers keep their initial
    // 0.
    if (!is_digit(p[n])) return 0;
    std::uint32_t v = 0;
    // Unsigned, because signed overflow is undefined: 4294967297 comes out as 1.
    for (; is_digit(p[n]); ++n) v = v * 10u + static_cast<std::uint32_t>(p[n] - '0');
    *value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return n;
}

// A length that stays inside the text.
std::int32_t within(const char* text, std::int32_t length) {
    std::int32_t n = 0;
    while (n < length && text[n] != '\0') ++n;
    return n;
}

// "f" or "gf" and then "a"/"d": `letters` characters after the backquote
// lead to the on/off letter.
ParsedAnnotation filter_annotation(const char* text, int letters, std::int32_t code) {
    ParsedAnnotation a{within(text, 2), 0, 0, 0};
    const char mode = text[1 + letters];
    if (mode != 'a' && mode != 'd') return a;
    a.code = code;
    a.extra = mode == 'a' ? 1 : 0;
    const int digits = read_number(text + 2 + letters, &a.value);
    // For fa12 after the backquote the length is 2 + 1 + 2 = 5. Without a number the code still
    // stands, with value 0.
    a.length = digits > 0 ? 2 + letters + digits : within(text, 4);
    return a;
}

ParsedAnnotation voice_annotation(const char* text) {
    ParsedAnnotation a{within(text, 2), 0, 0, 0};
    const char* p = text + 1;
    int digits = read_number(p + 1, &a.value);
    if (digits > 0) {
        a.code = 16;
        a.length = 2 + digits;
        return a;
    }
    std::int32_t number_code = 0;
    std::int32_t text_code = 0;
    switch (p[1]) {
    case 's': number_code = 11; text_code = 30; break;
    case 'b': number_code = 7; text_code = 31; break;
    case 'f': number_code = 8; text_code = 32; break;
    case 'v': number_code = 12; break;
    default: return a;
    }
    digits = read_number(p + 2, &a.value);
    if (digits > 0) {
        a.code = number_code;
        a.length = 3 + digits;
        return a;
    }
    a.value = 0;
    if (text_code == 0 || ends_word(p[2])) {
        if (text_code == 0) a.length = 3;
        return a;
    }
    char word[kWordMax + 1];
    int n = 0;
    for (; n < kWordMax && !ends_word(p[2 + n]); ++n) word[n] = p[2 + n];
    word[n] = '\0';
    char* copy = region_strdup(word);
    // The backquote and two letters only; the word is not counted in the length.
    a.length = 3;
    // The code is set only once a copy exists, so release_annotation has nothing to free after a
    // failure.
    if (copy == nullptr) return a;
    a.code = text_code;
    a.value = static_cast<std::int32_t>(region_value(copy));
    return a;
}

DialectKey language_key{};

}  // namespace

ParsedAnnotation annotation_parse(const char* text) {
    const char* p = text + 1;
    if (*p == '\0') return ParsedAnnotation{0, 0, 0, 0};
    // Two zeros are taken together as 3 characters; 01 takes 2 and leaves the 1 in the text.
    if (*p >= '0' && *p <= '4') return ParsedAnnotation{p[0] == '0' && p[1] == '0' ? 3 : 2, 13, 0, 0};
    if (*p == 'f') return filter_annotation(text, 1, 19);
    if (*p == 'g') {
        if (p[1] == 'f') return filter_annotation(text, 2, 20);
        return ParsedAnnotation{within(text, 2), 0, 0, 0};
    }
    if (*p == 'v') return voice_annotation(text);
    return ParsedAnnotation{1, 0, 0, 0};
}

void release_annotation(ParsedAnnotation* annotation) {
    if (annotation->code >= 30 && annotation->code <= 32 && annotation->value != 0) {
        region_free(region_address(static_cast<std::uint32_t>(annotation->value)));
        // Zeroed so that a second call frees nothing.
        annotation->value = 0;
    }
}

DialectKey* language_annotation_parse(const char* text, std::int32_t* length) {
    if (length != nullptr) *length = 0;
    if (text[1] != 'l' || !is_digit(text[2])) return nullptr;
    std::uint8_t language = 0;
    std::uint8_t dialect = 0;
    int n = 2;
    // Kept in one byte, so the number wraps at 256: 300 becomes 44.
    for (; is_digit(text[n]); ++n) language = static_cast<std::uint8_t>(language * 10 + (text[n] - '0'));
    // A point counts only with a digit after it: l1.2 has length 5 and makes 0x00010002, while l1.
    // ends before the point with length 3.
    if (text[n] == '.' && is_digit(text[n + 1])) {
        for (++n; is_digit(text[n]); ++n) dialect = static_cast<std::uint8_t>(dialect * 10 + (text[n] - '0'));
    }
    language_key = dialect_key_of(static_cast<std::uint32_t>(language) << 16 | dialect);
    if (length != nullptr) *length = n;
    return &language_key;
}

}  // namespace lorvana
