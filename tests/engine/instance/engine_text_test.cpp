#include "engine/instance/engine_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/instance/utf8_engine_text.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

TEST(EngineTextClasses, Bytes) {
    for (int b : std::initializer_list<int>{'a', 'Z', '0', 128, 129, 131, 134, 138, 140, 144, 152, 154, 156, 159, 192, 214, 216, 246, 248, 255}) {
        EXPECT_TRUE(is_engine_alnum(static_cast<std::uint8_t>(b))) << b;
    }
    for (int b : std::initializer_list<int>{' ', '.', '_', 130, 133, 139, 145, 151, 155, 191, 215, 247}) {
        EXPECT_FALSE(is_engine_alnum(static_cast<std::uint8_t>(b))) << b;
    }
    for (int b : std::initializer_list<int>{'!', ',', '-', '.', ':', ';', '?', 150, 151}) EXPECT_TRUE(is_sentence_punctuation(static_cast<std::uint8_t>(b)));
    EXPECT_FALSE(is_sentence_punctuation('\''));
    for (int b : std::initializer_list<int>{'"', '\'', ')', ']', '}', 146, 148, 187}) EXPECT_TRUE(is_closing_character(static_cast<std::uint8_t>(b)));
    EXPECT_FALSE(is_closing_character('('));
    for (int b : std::initializer_list<int>{9, 10, 13, 32}) EXPECT_TRUE(is_engine_space(static_cast<std::uint8_t>(b)));
    EXPECT_FALSE(is_engine_space(0xA0));
}

TEST(EngineTextEndState, Cases) {
    struct Case {
        const char* text;
        std::int32_t previous;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"ola", 0, 2},
        {"ola.", 0, 1},
        {"ola?  ", 0, 1},
        {"\"ola!\"", 0, 1},          // closing characters are skipped
        {"ola! \" )", 0, 1},         // words of closing characters alone are passed over
        {"ola )", 0, 2},
        {"   ", 1, 1},               // nothing but white space keeps the previous state
        {"", 2, 2},
        {"ola `p1", 0, 1},           // a pause annotation ends the text
        {"ola `3", 0, 1},
        {"ola `5", 0, 2},
        {"ola.`v2", 0, 1},           // the characters before the annotation decide
        {"ola `x[1", 0, 2},
        {"ola\\`p1", 0, 2},          // an escaped backquote is no annotation
        {"1,", 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_end_state(c.text, static_cast<std::int32_t>(std::strlen(c.text)), c.previous), c.expected)
            << c.text;
    }
    EXPECT_EQ(ends_with_punctuation("\")", 0, 2), -1);
    EXPECT_EQ(ends_with_punctuation("a.)", 0, 3), 1);
    EXPECT_EQ(ends_with_punctuation("a)", 0, 2), 0);
}

TEST(EngineTextBrackets, Cases) {
    struct Case {
        std::int32_t mode;
        const char* text;
        const char* expected;
        std::int32_t mode_after;
    };
    const Case cases[] = {
        {0, "[nota]", "(nota)", 0},
        {0, "ver {a b} e <c>.", "ver (a b) e (c).", 0},
        {0, "a[1]", "a[1]", 0},              // an opener after a letter
        {0, "[ nota]", "[ nota]", 0},        // an opener before a space
        {0, "[nota ]", "[nota ]", 0},        // a closer after a space
        {0, "[nota]s", "[nota]s", 0},        // a closer before a letter
        {0, "[a [b] c]", "(a (b) c)", 0},    // nesting of the same kind
        {0, "[sem fim", "[sem fim", 0},
        {0, "[a `x] b]", "(a `x] b)", 0},    // annotations are skipped
        {0, "`ts1 [nota]", "`ts1 [nota]", 1},
        {1, "[nota] `ts0 [nota]", "[nota] `ts0 (nota)", 0},
        {0, "\\`ts1 [nota]", "\\`ts1 (nota)", 0},  // an escaped backquote starts no annotation
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::int32_t mode = c.mode;
        normalise_brackets(&mode, text.data(), static_cast<std::int32_t>(text.size()));
        EXPECT_EQ(text, c.expected) << c.text;
        EXPECT_EQ(mode, c.mode_after) << c.text;
    }
}

TEST(EngineTextPauses, Cases) {
    struct Case {
        const char* text;
        const char* expected;  // null: nothing inserted
    };
    const Case cases[] = {
        {"um, dois", "um, `p1 dois"},
        {"fim.", "fim. `p1"},
        {"1,5", nullptr},                    // between two digits
        {"sim!!! e", "sim!!! `p1 e"},        // a run of one character
        {"a,b", nullptr},
        {", a", nullptr},                    // the first character
        {"e/ou: x", "e/ou: `p1 x"},
        {"a./b", "a. `p1/b"},
        {"`v1, a", nullptr},                 // annotations are copied as they are
        {"\"a\", b", nullptr},               // after a closing quote
        {"\xe9, b", "\xe9, `p1 b"},
        {"a\x92, b", nullptr},
    };
    for (const Case& c : cases) {
        std::int32_t n = -1;
        char* out = insert_punctuation_pauses(c.text, static_cast<std::int32_t>(std::strlen(c.text)), &n);
        if (c.expected == nullptr) {
            EXPECT_EQ(out, nullptr) << c.text;
        } else {
            ASSERT_NE(out, nullptr) << c.text;
            EXPECT_STREQ(out, c.expected);
            EXPECT_EQ(n, static_cast<std::int32_t>(std::strlen(c.expected)));
        }
        ralMemFree(out);
    }
}

std::string converted(const std::string& source, const LanguageRecord* language, int expected_answer) {
    std::string out(source.size() + 1, '#');
    EXPECT_EQ(utf8_to_engine_text(source.data(), static_cast<std::int32_t>(source.size()), out.data(), language),
              expected_answer)
        << source;
    return std::string(out.c_str());
}

TEST(Utf8EngineText, Conversions) {
    EXPECT_EQ(converted("\xe2\x82\xac", nullptr, 1), "\x80");           // euro sign
    EXPECT_EQ(converted("caf\xc3\xa9", nullptr, 1), "caf\xe9");
    EXPECT_EQ(converted("\xe2\x80\x9cola\xe2\x80\x9d", nullptr, 1), "\x93ola\x94");
    EXPECT_EQ(converted("\xe4\xb8\xad", nullptr, 1), "\x2d");           // U+4E2D keeps its low byte
    // A low byte 0 would cut the text: U+0100, U+1F600, the overlong NUL.
    EXPECT_EQ(converted("a\xc4\x80" "b", nullptr, 1), "a b");
    EXPECT_EQ(converted("\xf0\x9f\x98\x80!", nullptr, 1), " !");
    EXPECT_EQ(converted("\xc0\x80", nullptr, 1), " ");
}

TEST(Utf8EngineText, InvalidInputIsLeftUnchanged) {
    for (const char* bad : {"caf\xe9", "\x80", "\xc3", "\xe2\x82", "\xe2\x28\xac", "\xf8\x88\x80\x80\x80", "a\xff"}) {
        EXPECT_EQ(converted(bad, nullptr, 0), bad);
    }
}

TEST(Utf8EngineText, LanguageTableComesFirst) {
    const CharacterMapEntry entries[] = {{0x20AC, 'E', {}}, {0x0100, 'A', {}}, {0x0101, 0, {}}};
    LanguageRecord record{};
    record.character_map = entries;
    record.character_count = 3;
    EXPECT_EQ(converted("\xe2\x82\xac \xc4\x80 \xc4\x81 \xc3\xa9", &record, 1), "E A   \xe9");
}

}  // namespace
}  // namespace lorvana
