// The golden's diff: the lines that changed, with their context, under a
// header that names the text block they fall in.
#include <gtest/gtest.h>

#include <string>

#include "ferramentas/analise/line_diff.h"

namespace {

using lorvana::analise::line_diff;

// Holds line_diff to exact diff text on one nine-line listing shared by all the tests. The first
// test compares the listing with itself; the others edit a copy and check the hunk headers, the
// marked lines and the context, which is at most two lines on each side. The headers count lines
// of this listing, so adding or moving a line here changes the numbers they expect.
constexpr const char* kBefore =
    "# legend\n"
    "text: Bom dia\n"
    "  word   bom   'b o~\n"
    "  phone  b   bom   0  45\n"
    "  phone  o~  bom  30  17\n"
    "text: A casa\n"
    "  word   a     'a\n"
    "  phone  a   a     0  90\n"
    "  phone  #   -    60 400\n";

TEST(LineDiff, TheSameTextsHaveNoDiff) { EXPECT_EQ(line_diff(kBefore, kBefore, "a", "b"), ""); }

TEST(LineDiff, EachChangeShowsItsLinesUnderItsText) {
    struct Case {
        const char* what;
        std::string after;
        std::string hunk;  // what the diff holds after the two file lines
    };
    const std::string before = kBefore;
    // Changes the first occurrence only. The searched text must be in the listing, or
    // std::string::replace throws on the npos it is given.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = before;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Case cases[] = {
        {"a phone changed",
         replaced("  phone  a   a     0  90\n", "  phone  E   a     0  90\n"),
         "@@ -6,4 +6,4 @@ text: A casa\n"
         " text: A casa\n"
         "   word   a     'a\n"
         "-  phone  a   a     0  90\n"
         "+  phone  E   a     0  90\n"
         "   phone  #   -    60 400\n"},
        {"a line put in",
         replaced("  phone  o~  bom  30  17\n", "  phone  o~  bom  30  17\n  phone  M   bom  40   3\n"),
         "@@ -4,4 +4,5 @@ text: Bom dia\n"
         "   phone  b   bom   0  45\n"
         "   phone  o~  bom  30  17\n"
         "+  phone  M   bom  40   3\n"
         " text: A casa\n"
         "   word   a     'a\n"},
        {"a line taken out",
         replaced("  phone  b   bom   0  45\n", ""),
         "@@ -2,5 +2,4 @@ text: Bom dia\n"
         " text: Bom dia\n"
         "   word   bom   'b o~\n"
         "-  phone  b   bom   0  45\n"
         "   phone  o~  bom  30  17\n"
         " text: A casa\n"},
        {"the first line, above every text",
         replaced("# legend\n", "# another legend\n"),
         "@@ -1,3 +1,3 @@\n"
         "-# legend\n"
         "+# another legend\n"
         " text: Bom dia\n"
         "   word   bom   'b o~\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_diff(before, c.after, "antes", "agora"), "--- antes\n+++ agora\n" + c.hunk) << c.what;
    }
}

// Changes far apart make a hunk each, each under its own text.
TEST(LineDiff, ChangesFarApartMakeAHunkEach) {
    std::string after = kBefore;
    after.replace(after.find("'b o~"), 5, "'b u~");
    after.replace(after.find("60 400"), 6, "60 390");
    const std::string diff = line_diff(kBefore, after, "antes", "agora");
    const std::size_t first = diff.find("@@ -1,5 +1,5 @@ text: Bom dia\n");
    const std::size_t second = diff.find("@@ -7,3 +7,3 @@ text: A casa\n");
    ASSERT_NE(first, std::string::npos) << diff;
    ASSERT_NE(second, std::string::npos) << diff;
    EXPECT_LT(first, second);
    EXPECT_NE(diff.find("+  word   bom   'b u~\n"), std::string::npos) << diff;
    EXPECT_NE(diff.find("+  phone  #   -    60 390\n"), std::string::npos) << diff;
}

// A text that differs only in its last line feed still differs.
TEST(LineDiff, ALastLineFeedCounts) {
    const std::string before = kBefore;
    // Only the final line feed is cut, so all nine lines read the same and the diff has to state
    // the difference in words.
    const std::string diff = line_diff(before, before.substr(0, before.size() - 1), "antes", "agora");
    EXPECT_NE(diff, "");
    EXPECT_NE(diff.find("last line feed"), std::string::npos) << diff;
}

}  // namespace
