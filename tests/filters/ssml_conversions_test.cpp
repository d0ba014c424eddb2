// The SSML value conversions, row by row of their tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "filters/ssml_conversions.h"

namespace lorvana {
namespace {

// One row for a converter: the value, the expected answer and the text expected in the output. In
// these rows a refusal is -1 with an empty text.
struct Case {
    const char* value;
    int answer;
    const char* text;
};

using Converter = int (*)(const char*, char*, std::size_t);

// Runs rows through a converter of the common signature. Conversions that need more arguments,
// such as the current volume or a text length, have loops of their own.
void expect_cases(Converter convert, const std::initializer_list<Case>& cases) {
    for (const Case& c : cases) {
        // Prefilled so that an empty text after a refusal proves that the converter cleared the
        // buffer itself.
        char out[64] = "junk";
        EXPECT_EQ(convert(c.value, out, sizeof out), c.answer) << c.value;
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(SsmlConversionsTest, NumberParse) {
    // A sign of 0 means that none was written, and a value of -1 that no number was found.
    struct Row {
        const char* text;
        std::int32_t value;
        char sign;
        std::size_t consumed;
    };
    // Fractions round to the nearest whole number with halves going up: 2.5 gives 3, 2.49 gives 2
    // and .5 gives 1. Too many digits stop at 999999999 but are still consumed, all 11 of them. A
    // lone + reports its sign although there is no number.
    const Row rows[] = {
        {"12Hz", 12, 0, 2},   {"+10%", 10, '+', 3}, {"-2st", 2, '-', 2},   {"2.5s", 3, 0, 3},
        {"2.4s", 2, 0, 3},    {"2.49", 2, 0, 4},    {".5", 1, 0, 2},       {"7.", 7, 0, 2},
        {"+", -1, '+', 0},    {"", -1, 0, 0},       {".", -1, 0, 0},       {"Hz", -1, 0, 0},
        {"99999999999", 999999999, 0, 11},
    };
    for (const Row& r : rows) {
        char sign = 'x';
        std::size_t consumed = 99;
        EXPECT_EQ(prosody_number_parse(r.text, &sign, &consumed), r.value) << r.text;
        EXPECT_EQ(sign, r.sign) << r.text;
        // The rows without a number make no claim about the consumed count.
        if (r.value >= 0) {
            EXPECT_EQ(consumed, r.consumed) << r.text;
        }
    }
}

TEST(SsmlConversionsTest, PitchRows) {
    // Keywords match in any case but units do not: HIGH is taken, +20hz is refused. A signed value
    // is a change, while a plain Hz value is absolute and held to 40 to 422, so 30Hz gives 40 and
    // 500Hz gives 422. A percentage without a sign counts as positive, but semitones without one
    // are refused.
    expect_cases(&prosody_pitch, {
        {"x-high", 0, " `vbst+12 "}, {"HIGH", 0, " `vbst+6 "},  {"medium", 0, " `vbmed "},
        {"Default", 0, " `vbmed "},  {"low", 0, " `vbst-6 "},   {"x-low", 0, " `vbst-12 "},
        {"+20Hz", 0, " `vbhz+20 "},  {"-3st", 0, " `vbst-3 "},  {"+10%", 0, " `vb%+10 "},
        {"200Hz", 0, " `vbhz200 "},  {"30Hz", 0, " `vbhz40 "},  {"500Hz", 0, " `vbhz422 "},
        {"15%", 0, " `vb%+15 "},     {"2st", -1, ""},           {"+20hz", -1, ""},
        {"+2ST", -1, ""},            {"200", -1, ""},           {"shrill", -1, ""},
        {"200 Hz", -1, ""},
    });
}

TEST(SsmlConversionsTest, RangeRows) {
    // The forms match those of pitch except that a plain Hz value is not held to 40 to 422: 30Hz
    // and 900Hz pass unchanged.
    expect_cases(&prosody_range, {
        {"x-high", 0, " `vfst+12 "}, {"high", 0, " `vfst+6 "},  {"medium", 0, " `vfmed "},
        {"default", 0, " `vfmed "},  {"low", 0, " `vfst-6 "},   {"x-low", 0, " `vfst-12 "},
        {"-20Hz", 0, " `vfhz-20 "},  {"+4st", 0, " `vfst+4 "},  {"-10%", 0, " `vf%-10 "},
        {"30Hz", 0, " `vfhz30 "},    {"900Hz", 0, " `vfhz900 "}, {"15%", 0, " `vf%+15 "},
        {"4st", -1, ""},             {"wide", -1, ""},
    });
}

TEST(SsmlConversionsTest, RateRows) {
    // A number without a unit is in words per minute: signed it stays a change in that unit,
    // unsigned it becomes an engine speed. 150 lies between speed 40, which gives 149, and speed
    // 41, which gives 151; on this tie the lower speed is expected.
    expect_cases(&prosody_rate, {
        {"x-fast", 0, " `vs%+50 "}, {"fast", 0, " `vs%+25 "},  {"medium", 0, " `vsmed "},
        {"default", 0, " `vsmed "}, {"slow", 0, " `vs%-25 "},  {"X-SLOW", 0, " `vs%-50 "},
        {"+5", 0, " `vswpm+5 "},    {"-30", 0, " `vswpm-30 "}, {"+10%", 0, " `vs%+10 "},
        {"-10%", 0, " `vs%-10 "},   {"20%", 0, " `vs%+20 "},
        // Words per minute, clamped to 70 to 1297, as the nearest speed.
        {"150", 0, " `vs40 "}, {"176", 0, " `vs50 "},      {"70", 0, " `vs0 "},       {"10", 0, " `vs0 "},
        {"1297", 0, " `vs250 "},    {"5000", 0, " `vs250 "},
        {"150wpm", -1, ""},         {"quick", -1, ""},
    });
}

TEST(SsmlConversionsTest, SpeedIsTheNearestRate) {
    // Words per minute for a speed, in integer arithmetic. Speed 0 gives 70 and speed 250 gives
    // 1297, so the loop below covers exactly the span that the speeds can reach.
    auto rate = [](int v) { return (14 * v * v + 1406 * v + 70750) / 1000; };
    for (int wpm = 70; wpm <= 1297; ++wpm) {
        const int v = speed_from_words_per_minute(wpm);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 250);
        const int d = std::abs(rate(v) - wpm);
        // The rate grows with the speed, so being no worse than both neighbours is enough to be
        // the nearest. The ends of the scale have one neighbour each, hence the two guards.
        if (v > 0) {
            ASSERT_LE(d, std::abs(rate(v - 1) - wpm)) << wpm;
        }
        if (v < 250) {
            ASSERT_LE(d, std::abs(rate(v + 1) - wpm)) << wpm;
        }
    }
}

TEST(SsmlConversionsTest, VolumeRows) {
    struct Row {
        const char* value;
        std::int32_t current;
        int volume;
        const char* text;
    };
    // A signed number is added to the current volume and a percentage scales it: -10% of 92 is
    // 82.8 and gives 83, and 50% on 40 gives 60. Results are held to 0 to 100. The default is 92
    // whatever the current volume is.
    const Row rows[] = {
        {"x-loud", 50, 100, " `vv100 "}, {"loud", 50, 90, " `vv90 "},   {"medium", 50, 80, " `vv80 "},
        {"soft", 50, 50, " `vv50 "},     {"x-soft", 50, 30, " `vv30 "}, {"silent", 50, 0, " `vv0 "},
        {"DEFAULT", 50, 92, " `vv92 "},  {"40", 92, 40, " `vv40 "},     {"400", 92, 100, " `vv100 "},
        {"+20", 92, 100, " `vv100 "},    {"+5", 50, 55, " `vv55 "},     {"-10", 50, 40, " `vv40 "},
        {"-80", 50, 0, " `vv0 "},        {"-10%", 92, 83, " `vv83 "},   {"+10%", 92, 100, " `vv100 "},
        {"50%", 40, 60, " `vv60 "},      {"-200%", 40, 0, " `vv0 "},
        {"10dB", 50, -1, ""},            {"loudest", 50, -1, ""},       {"", 50, -1, ""},
    };
    for (const Row& r : rows) {
        char out[32] = "junk";
        EXPECT_EQ(prosody_volume(r.value, out, sizeof out, r.current), r.volume) << r.value;
        EXPECT_STREQ(out, r.text) << r.value;
    }
}

TEST(SsmlConversionsTest, BreakRows) {
    // Fractions are rounded before seconds become milliseconds, so 2.5s gives 3000 and not 2500.
    // Pauses stop at 300000, and a sign or a missing unit is refused.
    expect_cases(&break_annotation, {
        {"none", 0, " `p0"},        {"X-small", 0, " `p1"},     {"x-weak", 0, " `p1"},
        {"Small", 0, " `p250"},     {"weak", 0, " `p250"},      {"Medium", 0, " `p500"},
        {"medium", 0, " `p500"},    {"Large", 0, " `p1000"},    {"strong", 0, " `p1000"},
        {"X-Large", 0, " `p1500"},  {"x-strong", 0, " `p1500"}, {"250ms", 0, " `p250"},
        {"400000ms", 0, " `p300000"}, {"2.5s", 0, " `p3000"},   {"2s", 0, " `p2000"},
        {"1000s", 0, " `p300000"},  {"0ms", 0, " `p0"},
        {"+250ms", -1, ""},         {"-1s", -1, ""},            {"250", -1, ""},
        {"250min", -1, ""},         {"long", -1, ""},
    });
}

TEST(SsmlConversionsTest, EmphasisRows) {
    expect_cases(&emphasis_annotation, {
        {"strong", 0, " `p1 `vs%-20 "}, {"moderate", 0, " `p1 "}, {"none", 0, " `0 "},
        {"Reduced", 0, " `00 "},        {"loud", -1, ""},
    });
}

TEST(SsmlConversionsTest, VoiceChoice) {
    EXPECT_EQ(gender_from_name("male"), 0);
    EXPECT_EQ(gender_from_name("FEMALE"), 1);
    EXPECT_EQ(gender_from_name("neutral"), -1);
    EXPECT_EQ(gender_from_name(nullptr), -1);

    const int genders[] = {-1, 0, 1, 0, 0, 0, 1, 0, 1, -1};  // voices 0 to 9
    for (int voice = 0; voice <= 9; ++voice) EXPECT_EQ(voice_gender(voice), genders[voice]) << voice;

    struct Age {
        const char* age;
        std::int32_t gender;
        std::int32_t voice;
    };
    // The bands meet at 14 and 15 and at 59 and 60. Up to 14 the gender does not matter, and an
    // empty age falls in that band. A gender other than 0 is treated as 1, as the rows with 7 and
    // -1 show. A letter or a leading space refuses the age.
    const Age ages[] = {{"", 0, 3},    {"14", 1, 3},  {"15", 0, 1}, {"15", 1, 2}, {"59", 7, 2},
                        {"60", 0, 8},  {"70", 1, 7},  {"70", -1, 7}, {"7a", 0, -1}, {" 30", 0, -1}};
    for (const Age& a : ages) EXPECT_EQ(voice_from_age(a.age, a.gender), a.voice) << a.age << " " << a.gender;

    // voice_for_gender: current voice 0 to 9, genders 0 and 1.
    const int for_male[] = {-1, 1, 1, 3, 1, 1, 1, 8, 8, -1};
    const int for_female[] = {-1, 2, 2, 3, 2, 2, 2, 7, 7, -1};
    for (int voice = 0; voice <= 9; ++voice) {
        EXPECT_EQ(voice_for_gender(voice, 0), for_male[voice]) << voice;
        EXPECT_EQ(voice_for_gender(voice, 1), for_female[voice]) << voice;
        EXPECT_EQ(voice_for_gender(voice, -1), voice) << voice;
    }
    EXPECT_EQ(voice_for_gender(-3, 0), -1);

    // voice_for_variant: voices 1 to 8, variants 1, 2 and 3.
    const int variant1[] = {4, 6, 3, 1, 1, 2, 7, 8};
    const int variant2[] = {5, 2, 3, 5, 4, 6, 7, 8};
    for (int voice = 1; voice <= 8; ++voice) {
        EXPECT_EQ(voice_for_variant("1", voice), variant1[voice - 1]) << voice;
        EXPECT_EQ(voice_for_variant("2", voice), variant2[voice - 1]) << voice;
        EXPECT_EQ(voice_for_variant("3", voice), voice) << voice;
        EXPECT_EQ(voice_for_variant("x1", voice), voice) << voice;
    }
}

TEST(SsmlConversionsTest, DateFormats) {
    const char* const formats[] = {"mdy", "ymd", "dmy", "ydm", "my", "md", "dm", "ym"};
    for (const char* f : formats) {
        char out[32];
        ASSERT_EQ(sayas_date_format(f, out, sizeof out), 0) << f;
        // The text stops at the opening bracket, so the caller must add the date and the closing
        // bracket.
        EXPECT_EQ(std::string(out), std::string(" `date") + f + "[");
    }
    char out[32];
    EXPECT_EQ(sayas_date_format("DMY", out, sizeof out), 0);
    EXPECT_STREQ(out, " `datedmy[");
    EXPECT_EQ(sayas_date_format("y", out, sizeof out), -1);
    EXPECT_EQ(sayas_date_format(nullptr, out, sizeof out), -1);
}

TEST(SsmlConversionsTest, Cardinals) {
    struct Row {
        const char* text;
        int answer;
        const char* out;
    };
    // 0 stands for a Roman numeral that was converted and 1 for digits kept as written, leading
    // zeros included. A refused text is copied whole, spaces too. A blank text gives 0 as its
    // number, but an empty one gives an empty text.
    const Row rows[] = {
        {"XIV", 0, "14"},     {"mcmxcix", 0, "1999"}, {" IV ", 0, "4"},   {"MMXXVI", 0, "2026"},
        {"  ", 0, "0"},       {" 42 ", 1, "42"},      {"007", 1, "007"},  {"12a", -1, "12a"},
        {" XIVb", -1, " XIVb"}, {"", 0, ""},
    };
    for (const Row& r : rows) {
        char out[64] = "junk";
        EXPECT_EQ(sayas_cardinal(r.text, out, sizeof out, std::strlen(r.text)), r.answer) << r.text;
        EXPECT_STREQ(out, r.out) << r.text;
    }
}

TEST(SsmlConversionsTest, VxmlDates) {
    struct Row {
        const char* text;
        int answer;
        const char* out;
    };
    // Question marks stand for missing parts, and the parts present choose the annotation. A month
    // alone has none: it comes back bare with answer 1. Leading spaces are skipped before the
    // eight characters are counted, so four spaces and seven digits are refused.
    const Row rows[] = {
        {"20240512", 0, " `datemdy[05/12/2024]"}, {"????0512", 0, " `datemd[05/12]"},
        {"202405??", 0, " `datemy[05/2024]"},     {"????05??", 1, "05"},
        {"  20240512", 0, " `datemdy[05/12/2024]"}, {"2024xx12", -1, ""},
        {"2024051", -1, ""},                       {"2024051212345", -1, ""},
        {"    2024051", -1, ""},
    };
    for (const Row& r : rows) {
        char out[64] = "junk";
        EXPECT_EQ(sayas_date(r.text, out, sizeof out, std::strlen(r.text)), r.answer) << r.text;
        EXPECT_STREQ(out, r.out) << r.text;
    }
}

TEST(SsmlConversionsTest, BooleanAndPhoneme) {
    char out[32];
    EXPECT_EQ(sayas_boolean("TRUE Yes", out, sizeof out, 8), 0);
    EXPECT_STREQ(out, "true yes");
    EXPECT_EQ(phoneme_annotation("tow'mejtow", out, sizeof out), 0);
    EXPECT_STREQ(out, " `[tow'mejtow]");
}

TEST(SsmlConversionsTest, OutputNeverPassesItsBuffer) {
    // Room for five characters and the NUL. Text that does not fit is cut, and the answer is the
    // same as for a full result, so a caller cannot tell from it that something is missing.
    char out[6];
    EXPECT_EQ(prosody_pitch("x-high", out, sizeof out), 0);
    EXPECT_STREQ(out, " `vbs");
    EXPECT_EQ(phoneme_annotation("a long phone text", out, sizeof out), 0);
    EXPECT_STREQ(out, " `[a ");
    EXPECT_EQ(sayas_cardinal("123456789", out, sizeof out, 9), 1);
    EXPECT_STREQ(out, "12345");
}

TEST(SsmlConversionsTest, LanguageTags) {
    struct Row {
        const char* tag;
        std::uint32_t code;
    };
    // The region usually sets the low half, but zh-hk changes the language half too. An unlisted
    // region such as pt-PT falls back to the plain language. The language part must be one of the
    // known two-letter codes, so por gives 0, and what follows the region is ignored.
    const Row rows[] = {
        {"en", 0x10000},    {"es", 0x20000},    {"fr", 0x30000},   {"de", 0x40000},   {"it", 0x50000},
        {"zh", 0x60000},    {"pt", 0x70000},    {"ja", 0x80000},   {"fi", 0x90000},   {"ko", 0xa0000},
        {"nl", 0xc0000},    {"no", 0xd0000},    {"sv", 0xe0000},   {"da", 0xf0000},   {"pl", 0x110000},
        {"pt-BR", 0x70000}, {"pt-PT", 0x70000}, {"en_GB", 0x10001}, {"en-uk", 0x10001}, {"en-VG", 0x10001},
        {"en-IO", 0x10001}, {"en-IE", 0x10001}, {"en-ZA", 0x10001}, {"en-IN", 0x10001}, {"en-AU", 0x10001},
        {"en-CA", 0x10001}, {"en-US", 0x10000}, {"es-MX", 0x20001}, {"es-ES", 0x20000}, {"fr-CA", 0x30001},
        {"fr-FR", 0x30000}, {"zh-TW", 0x60001}, {"zh-hk", 0xb0001}, {"zh-CN", 0x60000}, {"xx", 0},
        {"", 0},            {"-BR", 0},         {"por", 0},        {"en-GB-x", 0x10001},
    };
    for (const Row& r : rows) EXPECT_EQ(xml_lang_to_dialect(r.tag, std::strlen(r.tag)), r.code) << r.tag;
    EXPECT_EQ(xml_lang_to_dialect("en-GB", 2), 0x10000u);  // only the given length counts
    EXPECT_EQ(xml_lang_to_dialect(nullptr, 5), 0u);
}

}  // namespace
}  // namespace lorvana
