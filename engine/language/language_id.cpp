/*
 * Keeps the three forms of a language identifier in step: the packed code, the "language.dialect"
 * text and the two-letter names. The code is the centre. Setting a code or its parts derives text
 * and letters through language_id_fill_names, and names are looked up as a code first and then
 * filled the same way. Text is parsed into the code alone, so a caller that needs letters after
 * giving text must call language_id_fill_names itself. Each direction has its own table and they
 * do not mirror each other: "De" gives 0x40000, which is named "Gr".
 */
#include "engine/language/language_id.h"

#include <cstdio>
#include <cstring>

namespace lorvana {
namespace {

// Letters by language number; where two countries are given, the first is
// dialect 0's and the second dialect 1's, and other dialects have none.
struct LanguageNames {
    std::uint8_t language;
    const char* letters;
    const char* country0;
    const char* country1;  // null: the one country holds for every dialect
};

// Language 11 has no row because its letters, not just its country, change with the dialect. A
// number without a row, such as 16, gets empty letters.
constexpr LanguageNames kNames[] = {
    {1, "En", "US", "UK"}, {2, "Es", "ES", "MX"}, {3, "Fr", "FR", "CA"}, {4, "Gr", "GR", nullptr},
    {5, "It", "IT", nullptr}, {6, "Zh", "CN", "TW"}, {7, "Pt", "BR", nullptr}, {8, "Ja", "JP", nullptr},
    {9, "Fn", "FN", nullptr}, {10, "Ko", "KR", nullptr}, {12, "Nl", "BE", nullptr}, {13, "No", "NO", nullptr},
    {14, "Sv", "SE", nullptr}, {15, "Da", "DK", nullptr}, {17, "Pl", "PL", nullptr},
};
constexpr std::uint8_t kChineseSplitLanguage = 11;  // Ct CN for dialect 0, Zh HK for dialect 1

// Codes by language letters: {letters, the code, a second code, the
// countries that take the second (null-ended), a third code for one more
// country}.
struct NamedCode {
    const char* letters;
    std::uint32_t code;
    std::uint32_t other_code;
    // Null when no country takes the second code. Otherwise the list must end with null, since the
    // scan has no count.
    const char* const* other_countries;
    std::uint32_t third_code;
    const char* third_country;
};

// These countries share one code, so the country given is not kept: "En" with "AU" becomes
// 0x10001, whose names are then filled as "En" and "UK".
constexpr const char* kEnglishOther[] = {"GB", "UK", "VG", "IO", "IE", "ZA", "IN", "AU", "CA", nullptr};
constexpr const char* kMexico[] = {"MX", nullptr};
constexpr const char* kCanada[] = {"CA", nullptr};
constexpr const char* kTaiwan[] = {"TW", nullptr};

// The lookup stops at the first row with matching letters, so a second row for the same letters
// would not be reached. "Zh" uses all three codes: "TW" gives 0x60001, "HK" gives 0xB0001 and
// other countries 0x60000.
constexpr NamedCode kCodes[] = {
    {"En", 0x10000, 0x10001, kEnglishOther, 0, nullptr},
    {"Es", 0x20000, 0x20001, kMexico, 0, nullptr},
    {"Fr", 0x30000, 0x30001, kCanada, 0, nullptr},
    {"De", 0x40000, 0, nullptr, 0, nullptr},
    {"Gr", 0x40000, 0, nullptr, 0, nullptr},
    {"It", 0x50000, 0, nullptr, 0, nullptr},
    {"Zh", 0x60000, 0x60001, kTaiwan, 0xB0001, "HK"},
    {"Pt", 0x70000, 0, nullptr, 0, nullptr},
    {"Ja", 0x80000, 0, nullptr, 0, nullptr},
    {"Fi", 0x90000, 0, nullptr, 0, nullptr},
    {"Ko", 0xA0000, 0, nullptr, 0, nullptr},
    {"Nl", 0xC0000, 0, nullptr, 0, nullptr},
    {"No", 0xD0000, 0, nullptr, 0, nullptr},
    {"Sv", 0xE0000, 0, nullptr, 0, nullptr},
    {"Da", 0xF0000, 0, nullptr, 0, nullptr},
    {"Ct", 0xB0000, 0, nullptr, 0, nullptr},
    {"Pl", 0x110000, 0, nullptr, 0, nullptr},
};

// Two letters at most, because the targets hold three bytes with the NUL. Null letters give an
// empty text.
void copy_letters(char* out, const char* letters) {
    int n = 0;
    for (; letters != nullptr && letters[n] != '\0' && n < 2; ++n) out[n] = letters[n];
    out[n] = '\0';
}

std::uint32_t code_of_parts(std::uint32_t language, std::uint32_t dialect, std::uint32_t variant) {
    // The arguments come as language, dialect, variant, but the variant sits in the middle byte:
    // 6, 1, 8 gives 0x60801. The masks keep a large part from spilling into its neighbour.
    return (language & 0xFF) << 16 | (variant & 0xFF) << 8 | (dialect & 0xFF);
}

void copy_text(LanguageId* id, const char* text) {
    std::strncpy(id->text, text, kLanguageIdTextMax);
    // strncpy writes no terminator when the text fills all 12 places, so it is set here.
    id->text[kLanguageIdTextMax] = '\0';
}

std::uint32_t code_from_names(const char* language, const char* country) {
    for (const NamedCode& named : kCodes) {
        if (std::strcmp(named.letters, language) != 0) continue;
        if (named.third_country != nullptr && std::strcmp(named.third_country, country) == 0) {
            return named.third_code;
        }
        for (const char* const* c = named.other_countries; c != nullptr && *c != nullptr; ++c) {
            if (std::strcmp(*c, country) == 0) return named.other_code;
        }
        // An unlisted country is no failure: "Pt" with "PT" still gives 0x70000. Only unknown
        // language letters lead to 0.
        return named.code;
    }
    return 0;
}

}  // namespace

void language_id_fill_names(LanguageId* id) {
    std::snprintf(id->text, sizeof id->text, "%u.%u", static_cast<unsigned>(language_id_language(id)),
                  static_cast<unsigned>(language_id_dialect(id)));
    const std::uint8_t language = language_id_language(id);
    const std::uint8_t dialect = language_id_dialect(id);
    // Cleared first, so names of an earlier code cannot remain when nothing below matches. 0x10002
    // ends with "En" and an empty country.
    id->language_letters[0] = '\0';
    id->country_letters[0] = '\0';
    // Here the dialect picks both names: 0xB0000 gives "Ct" and "CN", 0xB0001 gives "Zh" and "HK".
    // Other dialects leave both empty.
    if (language == kChineseSplitLanguage) {
        if (dialect == 0) {
            copy_letters(id->language_letters, "Ct");
            copy_letters(id->country_letters, "CN");
        } else if (dialect == 1) {
            copy_letters(id->language_letters, "Zh");
            copy_letters(id->country_letters, "HK");
        }
        return;
    }
    for (const LanguageNames& names : kNames) {
        if (names.language != language) continue;
        copy_letters(id->language_letters, names.letters);
        if (names.country1 == nullptr) {
            copy_letters(id->country_letters, names.country0);
        } else if (dialect == 0) {
            copy_letters(id->country_letters, names.country0);
        } else if (dialect == 1) {
            copy_letters(id->country_letters, names.country1);
        }
        return;
    }
}

// Code 0 still gets the text "0.0"; its letters are empty because language 0 has no row.
void language_id_init(LanguageId* id) { language_id_init_code(id, 0); }

void language_id_init_code(LanguageId* id, std::uint32_t code) {
    *id = LanguageId{};
    id->code = code;
    language_id_fill_names(id);
}

void language_id_init_parts(LanguageId* id, std::uint32_t language, std::uint32_t dialect, std::uint32_t variant) {
    language_id_init_code(id, code_of_parts(language, dialect, variant));
}

void language_id_init_text(LanguageId* id, const char* text) {
    *id = LanguageId{};
    // With null the text stays empty, unlike the "0.0" that language_id_init leaves.
    if (text == nullptr) return;
    copy_text(id, text);
    language_id_parse(id);
}

void language_id_set_code(LanguageId* id, std::uint32_t code) {
    id->code = code;
    language_id_fill_names(id);
}

void language_id_set_parts(LanguageId* id, std::uint32_t language, std::uint32_t dialect, std::uint32_t variant) {
    language_id_set_code(id, code_of_parts(language, dialect, variant));
}

void language_id_set_text(LanguageId* id, const char* text) {
    if (text == nullptr) return;
    id->code = 0;
    // The source must not overlap id->text, since strncpy does not allow overlapping ranges.
    copy_text(id, text);
    language_id_parse(id);
}

// "6.1" gives 0x60001, and "258.0" gives 0x20000 because 258 wraps to 2. Scanning stops at the
// first other character, so text without a leading digit gives language 0. Text and letters are
// not changed.
std::uint32_t language_id_parse(LanguageId* id) {
    std::uint8_t language = 0;
    std::uint8_t dialect = 0;
    const char* p = id->text;
    for (; *p >= '0' && *p <= '9'; ++p) language = static_cast<std::uint8_t>(language * 10 + (*p - '0'));
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) dialect = static_cast<std::uint8_t>(dialect * 10 + (*p - '0'));
    }
    id->code = static_cast<std::uint32_t>(language) << 16 | dialect;
    return id->code;
}

void language_id_from_names(LanguageId* id, const char* language_letters, const char* country_letters) {
    *id = LanguageId{};
    if (language_letters == nullptr || country_letters == nullptr) return;
    id->code = code_from_names(language_letters, country_letters);
    // This also writes the text from the code found: "Zh" with "HK" gives "11.1", and unknown
    // letters give "0.0" with empty names.
    language_id_fill_names(id);
}

std::uint32_t language_id_code(const LanguageId* id) { return id->code; }
const char* language_id_text(const LanguageId* id) { return id->text; }
std::uint8_t language_id_language(const LanguageId* id) { return static_cast<std::uint8_t>(id->code >> 16); }
std::uint8_t language_id_dialect(const LanguageId* id) { return static_cast<std::uint8_t>(id->code); }
std::uint8_t language_id_variant(const LanguageId* id) { return static_cast<std::uint8_t>(id->code >> 8); }
const char* language_id_language_letters(const LanguageId* id) { return id->language_letters; }
const char* language_id_country_letters(const LanguageId* id) { return id->country_letters; }
std::uint32_t language_id_get_flag(const LanguageId* id) { return id->flag; }
void language_id_set_flag(LanguageId* id, std::uint32_t value) { id->flag = value; }

int language_id_equal(const LanguageId* a, const LanguageId* b) {
    // Only b may be null; a is read without a check. The variant counts here, so 0x60801 and
    // 0x60001 differ.
    return b != nullptr && a->code == b->code ? 1 : 0;
}

int language_id_same_dialect(const LanguageId* a, const LanguageId* b) {
    // Clears bits 8 to 15 on both sides, so 0x60801 and 0x60001 compare equal. Bits 24 to 31 are
    // still compared.
    constexpr std::uint32_t kWithoutVariant = 0xFFFF00FFu;
    return b != nullptr && (a->code & kWithoutVariant) == (b->code & kWithoutVariant) ? 1 : 0;
}

int language_id_is(const LanguageId* id, std::uint32_t code) { return id->code == code ? 1 : 0; }

}  // namespace lorvana
