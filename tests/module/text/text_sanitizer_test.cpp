/*
 * Runs TextSanitizer from UTF-16 input to the Latin-1 text the engine reads. The fixture loads the
 * embedded tables and puts a pass-through in place of the word fixes, so the lists of cases show
 * the sanitiser's steps alone; one test installs fakes and then the real fixes to check when that
 * stage runs. Another goes through the free calls, which use the module's own sanitiser. Two
 * random tests with fixed seeds check general rules of the output instead of exact texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "module/text/char_tables.h"
#include "module/text/text_sanitizer.h"
#include "text_test_support.h"

namespace lorvana {
namespace {

using test::latin1;
using test::utf16;

class TextSanitizerTest : public ::testing::Test {
protected:
    void SetUp() override { test::load_embedded(sanitizer_); }
    // Options are set on each call, so none left by an earlier call carry over.
    std::string run(std::string_view utf8, int single, SettingsOptions options = 0) {
        sanitizer_.set_options(options);
        return test::sanitize(sanitizer_, utf16(utf8), single);
    }
    // The sanitiser's own steps, apart from what the word fixes would add.
    static int pass_through(const char* text, int length, SettingsOptions, const char** out) {
        *out = text;
        return length;
    }
    // Runs before SetUp. A test may still swap the hook, and nullptr brings the real word fixes
    // back.
    TextSanitizerTest() { sanitizer_.set_word_fix(pass_through); }
    TextSanitizer sanitizer_;
};

struct Case {
    const char* in;        // UTF-8
    // 1 when the text is a whole message, so that a lone sign or vowel gets its spoken name; 0 for
    // a segment of a longer one.
    int single;
    SettingsOptions options;
    const char* expected;  // UTF-8 of the Latin-1 engine text
};

TEST_F(TextSanitizerTest, TurnsMessagesIntoEngineText) {
    // Names are set off by single spaces even where the input has none, as with the flag between a
    // and b. The sign º becomes a degree sign in 30 ºC and 40ºf, but not in nº 5, nor in 7º Cx,
    // where another letter follows the C. A final á takes its h in far-se-á, where a pronoun
    // stands between, but not in far-á.
    const Case cases[] = {
        {":", 1, 0, "dois pontos"},
        {"  :\u200B ", 1, 0, "dois pontos"},
        {"Hora: agora", 1, 0, "Hora: agora"},
        {":", 0, 0, ":"},                      // one segment of several
        {"l", 1, 0, "éle"},
        {"e", 1, 0, "eh"},
        {"E", 1, 0, "eh"},
        {"o", 1, 0, "oh"},
        {"e", 0, 0, "e"},
        {"#", 1, 0, "cerquilha"},
        {"`", 1, 0, "acento grave"},
        {"Viva o \U0001F1E7\U0001F1F7 hoje", 0, 0, "Viva o bandeira: Brasil hoje"},
        {"a\U0001F1E7\U0001F1F7b", 0, 0, "a bandeira: Brasil b"},
        {"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", 0, 0,
         "bandeira: Inglaterra"},
        {"a \U0001F1E7 b", 0, 0, "a b"},     // a lone regional indicator
        {"\U0001F1E7", 1, 0, ""},
        {"e\u0301", 0, 0, "é"},
        {"ac\u0327a\u0303o", 0, 0, "ação"},
        {"pala\u00ADvra", 0, 0, "palavra"},
        {"a`b", 0, 0, "a b"},
        {" \t\u200B\u2060\u00A0\r\n\uFEFF ", 1, 0, ""},
        {"\u201Cdisse\u201D \u2018n\u00E3o\u2019 \u2014 fim", 0, 0, "\"disse\" 'não' - fim"},
        {"30 \u00BAC e 40\u00BAf, n\u00BA 5, 7\u00BA Cx", 0, 0, "30 °C e 40°f, nº 5, 7º Cx"},
        {"\u2103 \u2109", 0, 0, "°C °F"},
        {"far-se-\u00E1 e dir-lhe-\u00C1", 0, 0, "far-se-áh e dir-lhe-ÁH"},
        {"far-\u00E1 e a-xyzzy-\u00E1", 0, 0, "far-á e a-xyzzy-á"},
        {"\u2039x\u203A \u0152 \u0160 \u2026 \u20AC", 0, 0, "«x» óh éh S ... euro"},
        {"1 \u2192 2 \u221E", 0, 0, "1 seta apontando para a direita 2 sinal de infinito"},
        {"x\u00A0\u00A0\u3000y\u0007z\u0085w", 0, 0, "x y z w"},
        {"\u00E7\u00C7\u00FF", 0, 0, "çÇÿ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.in, c.single, c.options), latin1(c.expected)) << c.in;
    }
}

TEST_F(TextSanitizerTest, CutsRunsOfEqualSymbolsOnlyWithFalaMelhorada) {
    const std::string four = "\U0001F600\U0001F600\U0001F600\U0001F600";
    EXPECT_EQ(run(four, 0, kOptionFalaMelhorada),
              latin1("rosto risonho rosto risonho rosto risonho ..."));
    EXPECT_EQ(run(four, 0, 0),
              latin1("rosto risonho rosto risonho rosto risonho rosto risonho"));
    // A thumb with a skin tone is one cluster; a letter ends the run.
    const std::string thumb = "\U0001F44D\U0001F3FD";
    // Five thumbs shrink to three and the dots, then x starts the count afresh, so the sixth thumb
    // is named again.
    EXPECT_EQ(run(thumb + thumb + thumb + thumb + thumb + "x" + thumb, 0, kOptionFalaMelhorada),
              latin1("polegar para cima pele morena polegar para cima pele morena "
                     "polegar para cima pele morena ... x polegar para cima pele morena"));
    EXPECT_EQ(run("!!!!!!", 0, kOptionFalaMelhorada), "!!!!!!");  // not symbols
    // With single at 0 the sign isn't named, but it does count as a symbol: three stay and the
    // fourth becomes dots.
    EXPECT_EQ(run("####", 0, kOptionFalaMelhorada), "### ...");
}

// Holds the text pointer that fake_fix last got; null means it wasn't called. Tests clear it by
// hand and only compare it with null.
const char* g_fix_seen = nullptr;

// Appends the options it received, so the result tells both that it ran and with what, as in ok/4.
// The static string keeps the bytes alive after the return, until the next call overwrites them.
int fake_fix(const char* text, int length, SettingsOptions options, const char** out) {
    static std::string result;
    result = std::string(text, static_cast<std::size_t>(length)) + "/" + std::to_string(options);
    g_fix_seen = text;
    *out = result.c_str();
    return static_cast<int>(result.size());
}

int fix_to_e(const char*, int, SettingsOptions, const char** out) {
    *out = "e";
    return 1;
}

int fix_out_of_memory(const char*, int, SettingsOptions, const char** out) {
    *out = nullptr;
    return -1;
}

TEST_F(TextSanitizerTest, RunsTheWordFixesWhenAnOptionIsOn) {
    sanitizer_.set_word_fix(fake_fix);
    EXPECT_EQ(run("ok", 0, kOptionSepararPalavras), "ok/4");
    g_fix_seen = nullptr;
    EXPECT_EQ(run("ok", 0, 0), "ok");
    EXPECT_EQ(g_fix_seen, nullptr);
    EXPECT_EQ(run(" \u200B", 0, kOptionNumerosPorDigitos), "");  // empty: no fixes
    EXPECT_EQ(g_fix_seen, nullptr);
    sanitizer_.set_word_fix(fix_to_e);       // the lone vowel comes after the fixes
    EXPECT_EQ(run("x", 1, kOptionFalaMelhorada), "eh");
    sanitizer_.set_word_fix(fix_out_of_memory);
    // A failed fix gives empty text, not the unfixed ok.
    EXPECT_EQ(run("ok", 0, kOptionFalaMelhorada), "");
    sanitizer_.set_word_fix(nullptr);        // the real word fixes
    EXPECT_EQ(run("ok", 0, kOptionFalaMelhorada), "okei");
    EXPECT_EQ(run("!!!!!!", 0, kOptionFalaMelhorada), "6!");
    EXPECT_EQ(run("ok", 0, 0), "ok");
}

TEST_F(TextSanitizerTest, WithoutTablesNamesNothing) {
    TextSanitizer bare;
    ASSERT_EQ(bare.load_tables(nullptr, 0, nullptr, 0, nullptr, 0), 0);
    // Without an isolated table the colon stays as it is, and the unnamed flag and face shrink to
    // one space. The lone e still becomes eh, since that step needs no table.
    EXPECT_EQ(test::sanitize(bare, utf16(":"), 1), ":");
    EXPECT_EQ(test::sanitize(bare, utf16("a \U0001F1E7\U0001F1F7 \U0001F600 b"), 0), "a b");
    EXPECT_EQ(test::sanitize(bare, utf16("e"), 1), "eh");
}

TEST_F(TextSanitizerTest, EmptyInputAndLoneSurrogates) {
    const char* out = nullptr;
    // A null text is accepted with length 0, and out still gets a valid empty string.
    EXPECT_EQ(sanitizer_.sanitize(nullptr, 0, 1, &out), 0u);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "");
    const std::u16string lone = {u'a', 0xD800, u'b', 0xDC00, 0xD83D};
    // Each unpaired half acts as a gap: the one between a and b leaves a space, the two at the end
    // are trimmed. The b after a high half is not swallowed.
    EXPECT_EQ(test::sanitize(sanitizer_, lone, 0), "a b");
}

TEST(ModuleSanitizer, ServesTheModuleThroughTheFreeCalls) {
    const EmbeddedText d = embedded_descriptions();
    const EmbeddedText f = embedded_flags();
    const EmbeddedText i = embedded_isolated();
    ASSERT_EQ(load_tables(d.bytes, d.length, f.bytes, f.length, i.bytes, i.length), 0);
    // The free calls keep their state between calls, so the options are set here, not assumed.
    sanitizer_options(0);
    const std::u16string colon = utf16(":");
    const char* out = nullptr;
    const std::size_t n = sanitize_single(colon.data(), colon.size(), &out);
    EXPECT_EQ(std::string(out, n), "dois pontos");
    EXPECT_EQ(sanitize_text(colon.data(), colon.size(), 0, &out), 1u);
    EXPECT_STREQ(out, ":");
}

// Output that the engine can take whatever came in.
void expect_engine_text(const char* out, std::size_t n) {
    ASSERT_NE(out, nullptr);
    // Equal lengths also prove that there is no zero byte inside the text. A failed ASSERT leaves
    // only this helper, so the callers test HasFatalFailure.
    ASSERT_EQ(std::strlen(out), n);
    // Empty output is valid, and the checks of the first and last byte need n above 0.
    if (n == 0) return;
    EXPECT_NE(out[0], ' ');
    EXPECT_NE(out[n - 1], ' ');
    for (std::size_t k = 0; k < n; ++k) {
        const auto b = static_cast<unsigned char>(out[k]);
        ASSERT_FALSE(b >= 0x80 && b <= 0x9F) << "byte " << int(b);
        ASSERT_NE(b, '`');
        ASSERT_GE(b, 0x20);
        ASSERT_NE(b, 0x7F);
        if (k > 0) {
            ASSERT_FALSE(b == ' ' && out[k - 1] == ' ');
        }
    }
}

char16_t random_unit(std::mt19937& rng) {
    // Biased towards the characters the sanitiser treats specially.
    static const char16_t kSpecial[] = {
        0xD83C, 0xDDE7, 0xDDF7, 0xDFF4, 0xDB40, 0xDC67, 0xDC7F, 0xD83D, 0xDE00, 0xDC4D,
        0xDFFD, 0x200D, 0xFE0F, 0x0301, 0x0323, 0x00AD, 0x0060, 0x00A0, 0x00BA, 0x00E1,
        0x2103, 0x2019, 0x2026, 0x20AC, 0x0085, 0x0000, u'-', u'#', u':', u' ', u'e', u'C'};
    // About one draw in four comes from the special list, one is ASCII, one lies below 0x180 and
    // one is any unit, so surrogates can turn up both paired and alone.
    switch (rng() % 4) {
    case 0: return kSpecial[rng() % std::size(kSpecial)];
    case 1: return static_cast<char16_t>(rng() % 0x80);
    case 2: return static_cast<char16_t>(rng() % 0x180);
    default: return static_cast<char16_t>(rng() % 0x10000);
    }
}

TEST_F(TextSanitizerTest, FuzzRandomUtf16GivesEngineText) {
    std::mt19937 rng(20240535);
    std::u16string text;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        text.resize(rng() % 64);
        for (char16_t& u : text) u = random_unit(rng);
        sanitizer_.set_options(rng() % 8);
        const char* out = nullptr;
        const std::size_t n = sanitizer_.sanitize(text.data(), text.size(), rng() % 2, &out);
        expect_engine_text(out, n);
        if (HasFatalFailure()) return;
    }
}

TEST_F(TextSanitizerTest, FuzzBrokenUtf8GivesEngineTextAndParses) {
    std::mt19937 rng(535);
    std::string bytes;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        bytes.resize(rng() % 80);
        for (char& b : bytes) {
            // One draw settles both the kind of byte and its value. About a fifth are characters
            // of the table format; of the rest a third are ASCII and two thirds are 0x80 or above.
            const unsigned r = rng();
            // Mostly lead and continuation bytes, some ASCII, tabs and line feeds.
            if (r % 5 == 0) {
                b = "\t\n\r#U+"[r % 6];
            } else {
                b = static_cast<char>(r % 3 == 0 ? r % 0x80 : 0x80 + r % 0x80);
            }
        }
        sanitizer_.set_options(rng() % 8);
        const std::u16string text = utf16(std::string_view(bytes));
        const char* out = nullptr;
        const std::size_t n = sanitizer_.sanitize(text.data(), text.size(), rng() % 2, &out);
        expect_engine_text(out, n);
        if (HasFatalFailure()) return;
        CharacterTables tables;
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
        // The same broken bytes serve as all three texts. Lines that don't fit the format are
        // skipped, so loading must still return 0.
        ASSERT_EQ(load_tables(tables, raw, bytes.size(), raw, bytes.size(), raw, bytes.size()), 0);
    }
}

}  // namespace
}  // namespace lorvana
