// LanguageId: a language and dialect as a code (language << 16 | variant
// << 8 | dialect), its "%u.%u" text of language and dialect, its
// two-letter language and country names, and a flag word that only the
// SSML code of the text filters gives a meaning (0 when made).
//
// Threads: any thread, on the caller's own record. No lock.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr int kLanguageIdTextMax = 12;

struct LanguageId {
    std::uint32_t code;                  // language bits 16..23, variant 8..15, dialect 0..7
    char text[kLanguageIdTextMax + 1];   // "%u.%u" of language and dialect
    char language_letters[3];            // "Pt"; empty when the language has none
    char country_letters[3];             // "BR"; empty when none
    std::uint32_t flag;
};

// Code 0 (or the code, or the parts), flag 0, names filled.
void language_id_init(LanguageId* id);
void language_id_init_code(LanguageId* id, std::uint32_t code);
// Each part cut to a byte.
void language_id_init_parts(LanguageId* id, std::uint32_t language, std::uint32_t dialect, std::uint32_t variant);
// Code 0, flag 0, the letters empty; a non-null text (at most 12
// characters) is copied and parsed into the code.
void language_id_init_text(LanguageId* id, const char* text);

// As the inits, the flag unchanged.
void language_id_set_code(LanguageId* id, std::uint32_t code);
void language_id_set_parts(LanguageId* id, std::uint32_t language, std::uint32_t dialect, std::uint32_t variant);
// Null: nothing. Otherwise code 0, the text copied and parsed; the letters
// stay as they were.
void language_id_set_text(LanguageId* id, const char* text);

// The text from the code, and the letters of the language and country.
void language_id_fill_names(LanguageId* id);
// The code from the text: the digits before the point give the language,
// those after it the dialect, each accumulated modulo 256; variant 0.
// Stored and answered.
std::uint32_t language_id_parse(LanguageId* id);
// Code 0 and flag 0; with both names given (exactly two letters each,
// compared case-sensitively) the code they name, then the names filled.
// A null name leaves code 0 and empty names.
void language_id_from_names(LanguageId* id, const char* language_letters, const char* country_letters);

std::uint32_t language_id_code(const LanguageId* id);
const char* language_id_text(const LanguageId* id);
std::uint8_t language_id_language(const LanguageId* id);
std::uint8_t language_id_dialect(const LanguageId* id);
std::uint8_t language_id_variant(const LanguageId* id);
const char* language_id_language_letters(const LanguageId* id);
const char* language_id_country_letters(const LanguageId* id);
std::uint32_t language_id_get_flag(const LanguageId* id);
void language_id_set_flag(LanguageId* id, std::uint32_t value);

// 1 when b is not null and the codes are equal, else 0.
int language_id_equal(const LanguageId* a, const LanguageId* b);
// The same with the variant byte ignored.
int language_id_same_dialect(const LanguageId* a, const LanguageId* b);
// 1 when the id's code is `code`, else 0.
int language_id_is(const LanguageId* id, std::uint32_t code);

}  // namespace lorvana
