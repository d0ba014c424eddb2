/*
 * Checks the text rewriter directly, without a filter or manager around it. Each test feeds text
 * through one helper and compares the whole result, so changes to spacing, punctuation or
 * neighbouring words fail too. A word is replaced according to the word before it: determiners
 * select one form, verb-context words the other, and a word with no entry for that form stays as
 * written.
 */
#include "filters/heteronym_rewrite.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

std::string rewritten(const std::string& text) {
    char* out = heteronym_rewrite(text.c_str());
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return "<none>";
    std::string result(out);
    ralMemFree(out);
    return result;
}

TEST(HeteronymRewriteTest, EveryWordByTheWordBeforeIt) {
    struct Case {
        const char* word;
        const char* after_the;  // "" : unchanged
        const char* after_to;
    };
    const Case cases[] = {
        {"decrease", "`[.1di.0kris]", ""},
        {"digest", "", "`[.0dX.1JEst]"},
        {"export", "", "`[.0Ek.1spcrt]"},
        {"exports", "", "`[.0Ek.1spcrts]"},
        {"produce", "`[.1pro.0dus]", ""},
        {"transfer", "", "`[.0trAns.1fR]"},
        {"transfers", "", "`[.0trAns.1fRz]"},
        {"transplant", "", "`[.0trAnz.1plAnt]"},
        {"transport", "", "`[.0trAn.1spcrt]"},
        {"transports", "", "`[.0trAn.1spcrts]"},
    };
    for (const Case& c : cases) {
        const std::string word = c.word;
        // An empty column means the word itself is expected: "produce" changes after "the" but
        // stays "produce" after "to".
        const std::string noun = *c.after_the ? c.after_the : word;
        const std::string verb = *c.after_to ? c.after_to : word;
        EXPECT_EQ(rewritten("the " + word + " x"), "the " + noun + " x");
        EXPECT_EQ(rewritten("to " + word + " x"), "to " + verb + " x");
        EXPECT_EQ(rewritten("big " + word), "big " + word);  // in neither list
        EXPECT_EQ(rewritten(word + " it"), word + " it");   // nothing in front
    }
}

// Walks the rewriter's own lists, so a newly added word is tested at once. Each is tried with
// "decrease", which has only a determiner form, and "export", which has only a verb form, so a
// word in the wrong list fails.
TEST(HeteronymRewriteTest, EveryListedWordSelectsItsForm) {
    for (const char* determiner : heteronym_determiners()) {
        EXPECT_EQ(rewritten(std::string(determiner) + " decrease"),
                  std::string(determiner) + " `[.1di.0kris]");
        EXPECT_EQ(rewritten(std::string(determiner) + " export"), std::string(determiner) + " export");
    }
    for (const char* word : heteronym_verb_context_words()) {
        EXPECT_EQ(rewritten(std::string(word) + " export"), std::string(word) + " `[.0Ek.1spcrt]");
        EXPECT_EQ(rewritten(std::string(word) + " decrease"), std::string(word) + " decrease");
    }
    // Fixed sizes make an edit to the tables show up here; the 10 rows match the 10 cases of the
    // test above.
    EXPECT_EQ(heteronym_rows().size(), 10u);
    EXPECT_EQ(heteronym_determiners().size(), 29u);
    EXPECT_EQ(heteronym_verb_context_words().size(), 24u);
}

TEST(HeteronymRewriteTest, WordsAndTheirNeighbours) {
    struct Case {
        const char* text;
        const char* output;
    };
    // Spaces, punctuation and high bytes are skipped when looking back, so "to" still governs
    // "export" across them. An apostrophe belongs to its word, so "export's" matches no row, and
    // only whole words count: "into exported" stays.
    const Case cases[] = {
        {"to export it", "to `[.0Ek.1spcrt] it"},
        {"the export", "the export"},
        {"a decrease", "a `[.1di.0kris]"},
        {"will decrease", "will decrease"},
        {"They, EXPORT", "They, `[.0Ek.1spcrt]"},
        {"THE Produce.", "THE `[.1pro.0dus]."},
        {"export", "export"},
        {"  ,export", "  ,export"},
        {"to export's", "to export's"},
        {"to-transport", "to-`[.0trAn.1spcrt]"},
        {"into exported", "into exported"},
        {"to\texport\nto export", "to\t`[.0Ek.1spcrt]\nto `[.0Ek.1spcrt]"},
        {"to \xC3\xA9 export", "to \xC3\xA9 `[.0Ek.1spcrt]"},   // high bytes are not words
        {"can't export", "can't export"},
        {"2 export", "2 export"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rewritten(c.text), c.output) << c.text;
}

TEST(HeteronymRewriteTest, WorstCaseFitsTheOutputBound) {
    // Every word rewritten: the output grows the most a text can.
    std::string text, expected;
    // Each round turns 13 characters into 20, so the 200 rounds take 2600 characters to 4000, and
    // a buffer sized too small would be overrun.
    for (int i = 0; i < 200; ++i) {
        text += "i transplant ";
        expected += "i `[.0trAnz.1plAnt] ";
    }
    EXPECT_EQ(rewritten(text), expected);
    // Null input gives null, unlike empty input, which gives an empty string that must be freed.
    EXPECT_EQ(heteronym_rewrite(nullptr), nullptr);
}

}  // namespace
}  // namespace lorvana
