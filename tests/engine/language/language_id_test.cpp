// Language identifiers: codes, texts and the language and country letters.
#include "engine/language/language_id.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvana {
namespace {

// A code holds the language above bit 16, the variant in bits 8 to 15 and the dialect in the low
// byte. The text shows language and dialect only, so 0x70300 reads "7.0" just like 0x70000 and
// gets the same letters.
TEST(LanguageId, CodeGivesTextAndLetters) {
    struct Case {
        std::uint32_t code;
        const char* text;
        const char* language;
        const char* country;
    };
    // The letters hang on the dialect too: language 11 gives "Ct" for dialect 0 and "Zh" for
    // dialect 1. In 0x10002 only the country is empty, while 0xB0002 and 0x100000 have neither
    // letters; the text is filled in all of them.
    const Case cases[] = {
        {0x70000, "7.0", "Pt", "BR"},  {0x70300, "7.0", "Pt", "BR"}, {0x10000, "1.0", "En", "US"},
        {0x10001, "1.1", "En", "UK"},  {0x10002, "1.2", "En", ""},   {0x60001, "6.1", "Zh", "TW"},
        {0xB0000, "11.0", "Ct", "CN"}, {0xB0001, "11.1", "Zh", "HK"}, {0xB0002, "11.2", "", ""},
        {0x110000, "17.0", "Pl", "PL"}, {0x100000, "16.0", "", ""},  {0, "0.0", "", ""},
    };
    for (const Case& c : cases) {
        LanguageId id;
        language_id_init_code(&id, c.code);
        EXPECT_EQ(language_id_code(&id), c.code);
        EXPECT_STREQ(language_id_text(&id), c.text) << std::hex << c.code;
        EXPECT_STREQ(language_id_language_letters(&id), c.language) << std::hex << c.code;
        EXPECT_STREQ(language_id_country_letters(&id), c.country) << std::hex << c.code;
        EXPECT_EQ(language_id_get_flag(&id), 0u);
    }
}

// Names to code is not the exact reverse of the test above: 0x10001 reads back as "UK", yet it is
// reached here from "AU" and "GB".
TEST(LanguageId, NamesGiveCode) {
    struct Case {
        const char* language;
        const char* country;
        std::uint32_t code;
    };
    // Matching is by case and by the whole name, so "en" and "Ptb" give 0. "Zh" is split over two
    // languages: "TW" and "CN" lead to 6, "HK" to 11.
    const Case cases[] = {
        {"En", "AU", 0x10001}, {"En", "US", 0x10000}, {"En", "GB", 0x10001}, {"en", "US", 0},
        {"Es", "MX", 0x20001}, {"Es", "AR", 0x20000}, {"Fr", "CA", 0x30001}, {"De", "DE", 0x40000},
        {"Zh", "TW", 0x60001}, {"Zh", "HK", 0xB0001}, {"Zh", "CN", 0x60000}, {"Pt", "BR", 0x70000},
        {"Ct", "CN", 0xB0000}, {"Pl", "PL", 0x110000}, {"Xx", "US", 0},      {"Ptb", "BR", 0},
    };
    for (const Case& c : cases) {
        LanguageId id;
        language_id_from_names(&id, c.language, c.country);
        EXPECT_EQ(language_id_code(&id), c.code) << c.language << " " << c.country;
    }
    LanguageId id;
    language_id_from_names(&id, "En", "AU");
    EXPECT_STREQ(language_id_text(&id), "1.1");
    EXPECT_STREQ(language_id_language_letters(&id), "En");
    // The id still holds 1.1 here, so this shows that a null name clears it. The text becomes
    // empty, not the "0.0" that language_id_init_code makes of code 0.
    language_id_from_names(&id, nullptr, "AU");
    EXPECT_EQ(language_id_code(&id), 0u);
    EXPECT_STREQ(language_id_text(&id), "");
}

TEST(LanguageId, PartsAndTextMakeCodes) {
    LanguageId id;
    // The arguments come as language, dialect, variant, but the variant sits in the middle of the
    // code: 7, 1 and 2 make 0x70201.
    language_id_init_parts(&id, 0x107, 0x101, 0x102);  // each cut to a byte
    EXPECT_EQ(language_id_code(&id), 0x70201u);
    EXPECT_EQ(language_id_language(&id), 7);
    EXPECT_EQ(language_id_variant(&id), 2);
    EXPECT_EQ(language_id_dialect(&id), 1);
    EXPECT_STREQ(language_id_text(&id), "7.1");

    // 263 - 256 = 7, and the 4 after the dot becomes the dialect, hence 0x70004.
    language_id_init_text(&id, "263.4");  // the language wraps at 256
    EXPECT_EQ(language_id_code(&id), 0x70004u);
    EXPECT_STREQ(language_id_language_letters(&id), "");  // the text does not fill the letters

    // Sixteen digits go in and twelve characters are kept, so a long text is cut, not refused.
    language_id_init_text(&id, "1234567890123456");
    EXPECT_EQ(std::string(language_id_text(&id)).size(), 12u);

    language_id_init_text(&id, nullptr);
    EXPECT_EQ(language_id_code(&id), 0u);
}

TEST(LanguageId, SettersKeepTheFlag) {
    LanguageId id;
    language_id_init_code(&id, 0x70000);
    language_id_set_flag(&id, 1);
    language_id_set_code(&id, 0x10001);
    EXPECT_EQ(language_id_get_flag(&id), 1u);
    EXPECT_STREQ(language_id_country_letters(&id), "UK");
    // This call also renews the letters: 0x30001 stands for "Fr" and "CA", and that "CA" is what
    // the check after language_id_set_text still finds.
    language_id_set_parts(&id, 3, 1, 0);
    EXPECT_EQ(language_id_code(&id), 0x30001u);
    EXPECT_EQ(language_id_get_flag(&id), 1u);

    language_id_set_text(&id, "7.0");
    EXPECT_EQ(language_id_code(&id), 0x70000u);
    EXPECT_STREQ(language_id_country_letters(&id), "CA");  // letters are left as they were
    EXPECT_EQ(language_id_get_flag(&id), 1u);
    // A null text changes nothing here, whereas language_id_init_text with null sets the code to
    // 0.
    language_id_set_text(&id, nullptr);
    EXPECT_EQ(language_id_code(&id), 0x70000u);
}

TEST(LanguageId, Comparisons) {
    LanguageId a;
    LanguageId b;
    language_id_init_code(&a, 0x70000);
    // The two codes differ in the variant alone, which same_dialect ignores but equal and is do
    // not.
    language_id_init_code(&b, 0x70300);
    EXPECT_EQ(language_id_same_dialect(&a, &b), 1);
    EXPECT_EQ(language_id_equal(&a, &b), 0);
    EXPECT_EQ(language_id_equal(&a, &a), 1);
    EXPECT_EQ(language_id_equal(&a, nullptr), 0);
    EXPECT_EQ(language_id_same_dialect(&a, nullptr), 0);
    language_id_init_code(&b, 0x70001);
    EXPECT_EQ(language_id_same_dialect(&a, &b), 0);
    EXPECT_EQ(language_id_is(&a, 0x70000), 1);
    EXPECT_EQ(language_id_is(&a, 0x70300), 0);
}

}  // namespace
}  // namespace lorvana
