/*
 * Checks lookups in the engine's configuration text: bracketed sections of keyed values, closed by
 * a 0xFF byte. A reader is opened, handed to each lookup or section walk, and closed; the walk
 * keeps its place in the reader, so calls on one reader depend on their order. Values come back as
 * allocated copies that the caller frees. Dialect listing and version parsing are called without a
 * reader.
 */
#include "engine/language/config_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// The value as a string ("<null>" for none), freeing the copy.
std::string value_of(const char* section, const char* key) {
    ConfigReader reader;
    config_reader_open(&reader);
    char* value = config_get_value(&reader, section, key);
    config_reader_close(&reader);
    // The copy is read after the reader is closed, so it has to outlive it. Null returns early
    // because a std::string cannot be built from it.
    if (value == nullptr) return "<null>";
    std::string text(value);
    ralMemFree(value);
    return text;
}

TEST(ConfigText, CombinedLengthCountsTheFinalByte) {
    EXPECT_EQ(engine_config_text_length(), 2280);
    const char* text = engine_config_text();
    // Index 2279 is the last of the 2280 bytes. An earlier 0xFF would look like the end and hide
    // the sections after it.
    EXPECT_EQ(static_cast<unsigned char>(text[2279]), 0xFF);
    EXPECT_EQ(std::memchr(text, 0xFF, 2279), nullptr);
}

TEST(ConfigGetValue, SectionsAndKeys) {
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    };
    // Section and key must match in full: "Phoneme3" must not pick up the row of "Phoneme35", nor
    // "7." the section "7.0".
    const Case cases[] = {
        {"7.0", "Voice2", "1 50 81 30 0 50 50 100"},
        {"7.0", "Voice", "<null>"},          // a prefix of a key
        {"7.0", "Version", "6.1"},
        {"7.0", "Voice8", "0 30 61 44 18 20 50 90"},
        {"7.0", "Phoneme35", "117 126 0 0 0 0 0 25 0 130 90 60 60 0 255"},
        {"7.0", "Phoneme3", "83 0 0 0 0 0 0 75 125 128 100 130 130 0 200"},
        {"LanguageIndependent", "Voice1", "<null>"},  // in the other section
        {"LanguageIndependent", "LogLevel", "4"},
        {"LanguageIndependent", "Path_Cat31", "zpictts.dll"},
        {"7.0", "LogLevel", "<null>"},
        {"7.1", "Voice1", "<null>"},         // no such section
        {"7.", "Voice1", "<null>"},
        {"7.0", "CallbackFlag", "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(value_of(c.section, c.key), c.want) << c.section << " " << c.key;
}

TEST(ConfigGetValue, NoTextNoValue) {
    ConfigReader reader{nullptr, 0, 0};
    EXPECT_EQ(config_get_value(&reader, "7.0", "Voice1"), nullptr);
}

TEST(ConfigSections, WalkAndForEach) {
    ConfigReader reader;
    config_reader_open(&reader);
    const char* first = config_first_section(&reader);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::strncmp(first, "[LanguageIndependent]", 21), 0);
    const char* second = config_next_section(&reader);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "[7.0]");
    EXPECT_EQ(config_next_section(&reader), nullptr);

    std::string seen;
    // The lambda captures nothing, so the string travels through the owner pointer. The walk above
    // ran off the end of this reader, so a full list also shows that the iteration starts over.
    config_for_each_section(&seen, &reader, [](void* owner, const char* name, ConfigReader*) {
        *static_cast<std::string*>(owner) += std::string(name) + ";";
    });
    // The first section always counts, even when it is LanguageIndependent.
    EXPECT_EQ(seen, "LanguageIndependent;7.0;");
}

TEST(ConfigListDialects, CountsAndCodes) {
    // The count is the array's capacity going in and the number of dialects coming out. A null
    // array is accepted with capacity 0, as a size query, but refused with capacity 2.
    std::int32_t count = 0;
    EXPECT_EQ(config_list_dialects(nullptr, &count), 0);
    EXPECT_EQ(count, 1);
    std::uint32_t codes[4] = {};
    count = 4;
    EXPECT_EQ(config_list_dialects(codes, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(codes[0], 0x70000u);
    EXPECT_EQ(config_list_dialects(nullptr, nullptr), 128);
    count = -1;
    EXPECT_EQ(config_list_dialects(codes, &count), 128);
    count = 2;
    EXPECT_EQ(config_list_dialects(nullptr, &count), 128);
}

TEST(VersionTextParse, Forms) {
    struct Case {
        const char* text;
        int read;
        unsigned a, b, c;
    };
    const Case cases[] = {
        {"7.0", 3, 7, 0, 0}, {"6.1.25", 6, 6, 1, 25}, {"12", 2, 12, 0, 0},
        {"300.4", 5, 44, 4, 0},  // the first number is a byte
        {"x7.0", 0, 99, 99, 0}, {"7.", 2, 7, 0, 0},
    };
    // Both 99s show whether the parser wrote a number: "12" sets b to 0, while "x7.0" leaves both
    // alone. The result counts characters read, and 300 is stored as 300 - 256 = 44.
    for (const Case& c : cases) {
        std::uint8_t a = 99;
        std::uint32_t b = 99;
        std::uint32_t third = 0;
        EXPECT_EQ(version_text_parse(c.text, &a, &b, &third), c.read) << c.text;
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(third, c.c) << c.text;
    }
}

TEST(ConfigHelpers, FlagTestAndBufferGrowth) {
    EXPECT_EQ(flag_test(6, 2), 1);
    EXPECT_EQ(flag_test(4, 2), 0);
    EXPECT_EQ(flag_test(INT32_MIN, INT32_MIN), 0);  // negative, not above 0
    ByteBuffer buffer{static_cast<std::uint8_t*>(ralMemAlloc(4)), 4};
    std::memcpy(buffer.data, "abcd", 4);
    ASSERT_EQ(byte_buffer_grow(&buffer), 1);
    EXPECT_EQ(buffer.size, 8);
    EXPECT_EQ(std::memcmp(buffer.data, "abcd", 4), 0);
    // Growing may move the block, so the pointer is taken from the buffer again.
    ralMemFree(buffer.data);
}

}  // namespace
}  // namespace lorvana
