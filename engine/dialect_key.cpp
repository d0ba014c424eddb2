/*
 * Converts a key between its packed code and its "language.dialect" text. Setting the text parses
 * it into the code, and building a key from a code prints the text, so both halves of the key are
 * filled either way.
 */
#include "engine/dialect_key.h"

#include <cstdio>
#include <cstring>

namespace lorvana {

std::uint32_t dialect_key_parse(DialectKey* key) {
    std::uint8_t language = 0;
    std::uint8_t dialect = 0;
    const char* p = key->text;
    // Parsing stops at the first character that does not fit, and a missing number counts as 0:
    // "6.1" gives 0x60001, "6" gives 0x60000. Each number is kept modulo 256.
    for (; *p >= '0' && *p <= '9'; ++p) language = static_cast<std::uint8_t>(language * 10 + (*p - '0'));
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) dialect = static_cast<std::uint8_t>(dialect * 10 + (*p - '0'));
    }
    key->code = static_cast<std::uint32_t>(language) << 16 | dialect;
    return key->code;
}

void dialect_key_refresh(DialectKey* key) {
    std::snprintf(key->text, sizeof key->text, "%u.%u", static_cast<unsigned>(code_language(key->code)),
                  static_cast<unsigned>(code_dialect(key->code)));
}

void dialect_key_set_text(DialectKey* key, const char* text) {
    key->code = 0;
    key->text[0] = '\0';
    if (text != nullptr) {
        std::strncpy(key->text, text, kDialectKeyTextMax);
        key->text[kDialectKeyTextMax] = '\0';
    }
    dialect_key_parse(key);
}

DialectKey dialect_key_of(std::uint32_t code) {
    DialectKey key{};
    key.code = code;
    dialect_key_refresh(&key);
    return key;
}

}  // namespace lorvana
