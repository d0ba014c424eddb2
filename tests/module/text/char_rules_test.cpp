#include <gtest/gtest.h>

#include <set>
#include <string>

#include "latin1_test_support.h"
#include "module/text/latin1_letters.h"
#include "module/text/word_fixes.h"

namespace lorvana {
namespace {

struct RuleCase {
    const char* rule;
    const char* word;
    const char* fixed;
};

constexpr RuleCase kRuleCases[] = {
#include "char_rule_cases.inc"
};

// A rule in the notation of its source: "^pattern$ position".
std::string notation(const CharRule& r) {
    return std::string(r.at_start ? "^" : "") + to_utf8(pool_text(r.pattern)) + (r.at_end ? "$" : "") + " " +
           std::to_string(r.position);
}

const CharRule* find_rule(const std::string& wanted) {
    for (auto table : {diaeresis_rules(), acute_rules()})
        for (const CharRule& r : table)
            if (notation(r) == wanted) return &r;
    return nullptr;
}

std::string fix(const std::string& word) {
    const std::string in = to_latin1(word);
    const char* out = nullptr;
    const int n = fix_words(in.data(), static_cast<int>(in.size()), kOptionFalaMelhorada, &out);
    return n < 0 ? "<failed>" : to_utf8(std::string_view(out, static_cast<std::size_t>(n)));
}

// Each rule, alone, changes its sample word; the whole word fixes give the
// word of the older spelling.
TEST(CharRules, EveryRuleOnASampleWord) {
    for (const RuleCase& c : kRuleCases) {
        const CharRule* rule = find_rule(c.rule);
        ASSERT_NE(rule, nullptr) << c.rule;
        std::string word = to_latin1(c.word);
        std::string folded;
        for (char ch : word) folded += latin1_fold(ch);
        const std::string before = word;
        EXPECT_GE(apply_char_rule(*rule, folded.data(), word.data(), static_cast<int>(word.size())), 1) << c.rule;
        EXPECT_NE(word, before) << c.rule;
        EXPECT_EQ(fix(c.word), c.fixed) << c.rule;
    }
}

TEST(CharRules, EveryRuleHasASample) {
    std::set<std::string> sampled;
    for (const RuleCase& c : kRuleCases) sampled.insert(c.rule);
    for (auto table : {diaeresis_rules(), acute_rules()})
        for (const CharRule& r : table) EXPECT_TRUE(sampled.count(notation(r))) << notation(r);
}

// The ends that a rule is tied to, and the case of the letter replaced.
TEST(CharRules, AnchorsAndCase) {
    const CharRule* at_start = find_rule("^boia$ 1");
    const CharRule* free_rule = find_rule("sagui$ 3");
    ASSERT_NE(at_start, nullptr);
    ASSERT_NE(free_rule, nullptr);
    struct Probe {
        const CharRule* rule;
        const char* word;
        const char* after;
    };
    const Probe probes[] = {
        {at_start, "boia", "b\xF3ia"},
        {at_start, "BOIA", "B\xD3IA"},
        {at_start, "aboia", "aboia"},    // not at the start
        {at_start, "boiar", "boiar"},    // not at the end
        {free_rule, "micosagui", "micosag\xFCi"},
        {free_rule, "saguim", "saguim"},
    };
    for (const Probe& p : probes) {
        std::string word = p.word;
        std::string folded;
        for (char ch : word) folded += latin1_fold(ch);
        apply_char_rule(*p.rule, folded.data(), word.data(), static_cast<int>(word.size()));
        EXPECT_EQ(word, p.after) << p.word;
    }
    // A pattern longer than the word never matches.
    std::string tiny = "bo";
    EXPECT_EQ(apply_char_rule(*at_start, "bo", tiny.data(), 2), 0);
}

}  // namespace
}  // namespace lorvana
