/*
 * Converts between a packed language code and the "language.dialect" text that names a
 * configuration section. Text becomes a code through dialect_key_parse, and a code becomes text
 * through dialect_key_refresh. The text has no place for the variant, so a round trip drops it:
 * 0x80800 is written "8.0", which parses to 0x80000.
 */
#include "engine/language/dialect_key.h"

#include <cstdio>
#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {

std::uint32_t dialect_key_parse(DialectKey* key) {
    std::uint8_t language = 0;
    std::uint8_t dialect = 0;
    const char* p = key->text;
    for (; *p >= '0' && *p <= '9'; ++p) language = static_cast<std::uint8_t>(language * 10 + (*p - '0'));
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) dialect = static_cast<std::uint8_t>(dialect * 10 + (*p - '0'));
    }
    key->code = static_cast<std::uint32_t>(language) << 16 | dialect;
    return key->code;
}

void dialect_key_refresh(DialectKey* key) {
    // Both numbers are bytes, so the longest text is "255.255", well within the field.
    std::snprintf(key->text, sizeof key->text, "%u.%u", static_cast<unsigned>(code_language(key->code)),
                  static_cast<unsigned>(code_dialect(key->code)));
}

void dialect_key_set_text(DialectKey* key, const char* text) {
    key->code = 0;
    // The copy below takes at most 12 of the 13 bytes, so this zeroing supplies the terminator.
    std::memset(key->text, 0, sizeof key->text);
    if (text != nullptr) std::memcpy(key->text, text, strnlen(text, kDialectKeyTextMax));
    // Parsing sets only the code; the text stays as given, so "07.0" is kept beside the code
    // 0x70000.
    dialect_key_parse(key);
}

DialectKey dialect_key_of(std::uint32_t code) {
    DialectKey key{};
    key.code = code;
    dialect_key_refresh(&key);
    return key;
}

void dialect_key_format(const DialectKey* key, char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "%u.%u", static_cast<unsigned>(code_language(key->code)),
                  static_cast<unsigned>(code_dialect(key->code)));
}

DialectKey* dialect_key_from_section(const char* header) {
    auto* key = static_cast<DialectKey*>(ralMemAlloc(sizeof(DialectKey)));
    if (key == nullptr) return nullptr;
    char name[kDialectKeyTextMax + 1] = {};
    // The opening bracket is optional, and a null header reads as empty text, which gives code 0.
    const char* p = header != nullptr && *header == '[' ? header + 1 : (header != nullptr ? header : "");
    int n = 0;
    for (; p[n] != '\0' && p[n] != ']' && n < kDialectKeyTextMax; ++n) name[n] = p[n];
    name[n] = '\0';
    dialect_key_set_text(key, name);
    return key;
}

std::uint32_t dialect_section_value(const char* header) {
    const char* p = header != nullptr && *header == '[' ? header + 1 : (header != nullptr ? header : "");
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    for (; *p >= '0' && *p <= '9'; ++p) a = a * 10 + static_cast<std::uint32_t>(*p - '0');
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) b = b * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    // "[6.1]" gives 61 and "[10.0]" gives 100. dialect_select orders its candidates by this
    // number, which is not the packed code.
    return a * 10 + b;
}

int dialect_is_double_byte(std::uint32_t code) {
    // The whole code is compared, variant included: 0x60800 is language 6 with variant 8.
    switch (code) {
    case 0x60000: case 0x60001: case 0x60800: case 0x60801: case 0x80000:
    case 0x80800: case 0xB0000: case 0xB0001: case 0xB0800: case 0xB0801:
        return 1;
    default:
        return 0;
    }
}

}  // namespace lorvana
