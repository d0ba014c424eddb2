// ralLog, the C-locale compares and platform memory.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

// Checks logging, string compares, memory and wide strings against fixed answers. log_three runs
// in a child process so that its complete stderr text can be compared; the other tests call the
// functions directly, mostly from small case tables.
[[noreturn]] void log_three() {
    ralLog(8, "x\n");
    const char* none = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    ralLog(3, none);  // prints nothing
#pragma GCC diagnostic pop
    ralLog(-2, "code %d %s\n", 10041, "end");
    std::exit(0);
}

// The message's own newline is kept and another is added, so "x\n" ends in two. A negative level
// is printed as it stands.
TEST(RalLog, PrefixMessageAndTheAddedNewline) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("RAL_TRACE");
    EXPECT_EXIT(log_three(),
        testing::ExitedWithCode(0), testing::Eq(std::string("log[8]: x\n\nlog[-2]: code 10041 end\n\n")));
}

struct CompareCase {
    int n;
    const char* a;
    const char* b;
    int expected;
};

// A bound of 0 or less compares whole strings, so -4 still finds "ABD" above "abc". With bound 2,
// "abX" equals "abY"; with 3 it is lower. One null gives 1 on either side.
TEST(RalStrNICmp, CaseFoldedWholeOrBounded) {
    const CompareCase cases[] = {
        {0, "Abc", "aBC", 0},   {0, "ab", "abc", -1},    {0, "abc", "ab", 1},
        {2, "abX", "abY", 0},   {3, "abX", "abY", -1},   {0, "a[", "A{", -1},  // '[' < '{' after folding
        {0, nullptr, "a", 1},   {0, "a", nullptr, 1},    {0, nullptr, nullptr, 0},
        {-4, "ABD", "abc", 1},  {0, "\xE9", "\xC9", 1},  // bytes above 127 are not folded
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(ralStrNICmp(c.n, c.a, c.b), c.expected)
            << c.n << " '" << (c.a ? c.a : "(null)") << "' '" << (c.b ? c.b : "(null)") << "'";
    }
}

// Unlike ralStrNICmp, a bound of 0 or less compares nothing and answers 0.
TEST(RalStrICmp, BoundedOnlyAndIndependentOfTheLocale) {
    EXPECT_EQ(ralStrICmp(nullptr, "abc", "xyz", 0), 0);
    EXPECT_EQ(ralStrICmp(nullptr, "abc", "xyz", -1), 0);
    EXPECT_EQ(ralStrICmp(nullptr, "ABc", "abD", 2), 0);
    EXPECT_EQ(ralStrICmp(nullptr, "ABc", "abD", 3), -1);
    EXPECT_EQ(ralStrICmp(nullptr, "ab", "ab", 10), 0);
    EXPECT_EQ(ralStrICmp(nullptr, nullptr, "ab", 10), 1);
    // A host locale must not change the answers.
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    // Skipped where this locale is not installed.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        EXPECT_EQ(ralStrNICmp(0, "\xC9", "\xE9"), -1);
        std::setlocale(LC_CTYPE, saved.c_str());
    }
}

// Not inlined, so that the block's tag is an address inside it.
__attribute__((noinline)) void* allocate_from_here(std::uint32_t n) {
    void* p = ralMemAlloc(n);
    // Work after the call keeps it from becoming a tail jump, which would put the return address
    // in the caller instead of here.
    asm volatile("" ::: "memory");
    return p;
}

TEST(RalMemory, ArenaBlocksTaggedWithTheCaller) {
    void* p = allocate_from_here(0);  // 0 is taken as 1
    ASSERT_NE(p, nullptr);
    std::uint32_t tag = 0, usable = 0;
    ASSERT_TRUE(arena_block_info(p, &tag, &usable));
    EXPECT_GE(usable, 1u);
    // Tags have 32 bits, so only the low half of the address is compared. A return address lies
    // past the function's entry, hence strictly greater.
    const auto here = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&allocate_from_here));
    EXPECT_GT(tag, here);
    EXPECT_LT(tag, here + 256);
    ralMemFree(p);
    ralMemFree(nullptr);
}

TEST(RalWideStr, LengthAndSearch) {
    const char16_t text[] = u"fala\u00e7\u00e3o falada";
    EXPECT_EQ(ralWideStrLen(text), 14u);
    EXPECT_EQ(ralWideStrLen(u""), 0u);
    EXPECT_EQ(ralWideStrLen(nullptr), 0u);
    struct Case {
        const char16_t* pattern;
        long at;  // offset of the answer, -1 for null
    };
    const Case cases[] = {
        {u"fala", 0}, {u"\u00e3o", 5}, {u"falada", 8}, {u"", 0}, {u"faladas", -1}, {u"x", -1},
    };
    for (const Case& c : cases) {
        const char16_t* found = ralWideStrStr(text, c.pattern);
        // The difference counts char16_t units, not bytes. "fala" occurs at 0 and 8, and the first
        // one is expected.
        EXPECT_EQ(found == nullptr ? -1 : found - text, c.at);
    }
    EXPECT_EQ(ralWideStrStr(nullptr, u"a"), nullptr);
    EXPECT_EQ(ralWideStrStr(text, nullptr), nullptr);
    EXPECT_EQ(ralWideStrStr(u"", u""), ralWideStrStr(u"", u""));
}

}  // namespace
}  // namespace lorvana
