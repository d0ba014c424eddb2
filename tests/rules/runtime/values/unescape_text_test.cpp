/*
 * Checks that backslash escapes are decoded within the caller's own buffer, with or without
 * delimiters round the text, and that a text lacking its opening delimiter is refused.
 */
#include "rules/runtime/values/unescape_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvana {
namespace {

// An open or close of 0 means that there is no delimiter. length is the expected answer, the count
// of decoded bytes without the final zero.
struct UnescapeCase {
    const char* in;
    char open;
    char close;
    int length;
    std::string out;
};

TEST(UnescapeText, DecodesEscapesInPlace) {
    const UnescapeCase cases[] = {
        {"\\t\\101x", 0, 0, 3, "\tAx"},
        {"\\b\\f\\n\\r\\t", 0, 0, 5, "\b\f\n\r\t"},
        {"\\q\\\\\\'", 0, 0, 3, "q\\'"},
        {"\\1012", 0, 0, 2, "A2"},           // at most three octal digits
        {"\\18", 0, 0, 2, "\0018"},          // an 8 ends the octal number
        {"'ab\\'c'rest", '\'', '\'', 4, "ab'c"},
        {"[a]b", '[', ']', 1, "a"},
        {"plain", 0, 0, 5, "plain"},
        {"", 0, 0, 0, ""},
        {"ab\\", 0, 0, 2, "ab"},            // a last backslash ends the text
    };
    for (const UnescapeCase& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text(c.in);
        // Makes the terminator part of the string's own contents, so the decoder may overwrite it.
        text.push_back('\0');
        EXPECT_EQ(unescape_text(text.data(), c.open, c.close), c.length);
        // Built with an explicit length, so the comparison covers exactly the bytes that the
        // answer counts.
        EXPECT_EQ(std::string(text.data(), static_cast<std::size_t>(c.length)), c.out);
        EXPECT_EQ(text[static_cast<std::size_t>(c.length)], '\0');
    }
}

TEST(UnescapeText, MissingOpeningDelimiterLeavesTheTextAlone) {
    char text[] = "abc'";
    // The closing quote alone does not help: the answer is -1, which no decoded length can be.
    EXPECT_EQ(unescape_text(text, '\'', '\''), -1);
    EXPECT_STREQ(text, "abc'");
}

}  // namespace
}  // namespace lorvana
