#include "engine/romanizer/romanizer_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvana {
namespace {

std::string escaped(const std::string& text, std::int32_t mode, bool bar) {
    const EscapeMode m{mode, bar};
    const auto n = static_cast<std::int32_t>(text.size());
    const std::int32_t room = romanizer_escape_room(text.data(), n, m);
    std::vector<char> out(static_cast<std::size_t>(n + room + 1), '#');
    const std::int32_t length = romanizer_escape(text.data(), n, out.data(), m, nullptr);
    EXPECT_EQ(out[static_cast<std::size_t>(length)], '\0') << text;
    // The room counted is the room used; only dropped newlines leave some over.
    if (text.find('\n') == std::string::npos) {
        EXPECT_EQ(length, n + room) << text;
    } else {
        EXPECT_LE(length, n + room) << text;
    }
    return std::string(out.data(), static_cast<std::size_t>(length));
}

TEST(RomanizerEscape, Cases) {
    struct Case {
        const char* text;
        std::int32_t mode;
        bool bar;
        const char* expected;
    };
    const Case cases[] = {
        {"a\\`b", 0, false, "a\\\\\\\\ \\\\`b"},          // backslash before a backquote
        {"a\\xb", 0, false, "a\\\\\\\\ xb"},              // backslash before anything else
        {"a\\\\b", 0, false, "a\\\\\\\\ \\b"},            // the second backslash is the escaped one
        {"ab\\", 0, false, "ab\\\\\\\\ "},                // a final backslash, nothing read past it
        {"2^3", 0, false, "2\\\\^3"},
        {"a|b", 0, true, "a\\|b"},
        {"a|b", 0, false, "a|b"},
        {"x `v2 y", 0, false, "x \\\\`v2 y"},            // mode 0: every backquote is text
        {"x `v2 y", 1, false, "x `v2 y"},                // mode 1: an annotation passes
        {"x `ui y", 1, false, "x \\\\`ui y"},            // ... but not an index marker
        {"`g1 `i2 `u", 1, false, "\\\\`g1 \\\\`i2 `u"},
        {"palavra\n\n", 0, false, "palavra "},          // the second newline follows a space
        {"\nA", 0, false, " A"},
        {"a \nb", 0, false, "a b"},
        {"", 0, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escaped(c.text, c.mode, c.bar), c.expected) << c.text;
}

TEST(RomanizerEscape, StopLeavesTheOutputEmpty) {
    std::atomic<std::int32_t> stopped{1};
    char out[16] = "junk";
    EXPECT_EQ(romanizer_escape("abc", 3, out, EscapeMode{0, false}, &stopped), 0);
    EXPECT_STREQ(out, "");
}

TEST(RomanizerCharacterMap, Bytes) {
    struct Case {
        std::uint8_t in;
        std::uint8_t out;
    };
    const Case cases[] = {
        {0x01, ' '}, {0x09, ' '}, {0x0D, ' '}, {0x1F, ' '}, {0x0A, 0x0A}, {0x7F, ' '},
        {0x80, 0x80},  // the euro sign is spoken
        {0x81, ' '}, {0x84, ' '}, {0x85, 0x85}, {0x86, ' '}, {0x89, ' '}, {0x8A, 0x8A}, {0x8B, ' '},
        {0x8C, 0x8C}, {0x8D, ' '}, {0x90, ' '}, {0x91, '\''}, {0x92, '\''}, {0x93, 0x93}, {0x9A, 0x9A},
        {0x9B, ' '}, {0x9C, 0x9C}, {0x9D, ' '}, {0x9F, ' '}, {0xA0, 0xA0}, {0xE9, 0xE9}, {'a', 'a'},
        {'`', '`'},
    };
    for (const Case& c : cases) EXPECT_EQ(romanizer_map_byte(c.in), c.out) << int(c.in);

    char text[] = "a\tb\x91" "c\x9b";
    romanizer_map_characters(text, nullptr, 0);
    EXPECT_STREQ(text, "a b'c ");

    char kept_text[] = "a\tb\x91";
    const std::uint8_t kept[] = {'\t'};
    romanizer_map_characters(kept_text, kept, 1);
    EXPECT_STREQ(kept_text, "a\tb'");
}

}  // namespace
}  // namespace lorvana
