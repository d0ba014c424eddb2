// The Portuguese word-stress upgrades of rule module f61_32: a word that
// the word classes left unstressed takes a stress where its neighbours
// call for one. A negation next to its verb ("não quero", "sei não"), or
// opening its phrase; a noun or adjective before a verb; a time word
// before an unstressed word; estar and ser between unstressed words ("ele
// disse que está se vestindo"); a possessive or degree word after a noun
// or determiner; a subject pronoun after ser; a word of the "só" kind
// between a determiner and a noun. An unstressed "há" that no verb
// follows ("há tempo") rises to the middle level only.
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_scans.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace word_stress;
using rule_lists::ListRule;
using rule_lists::RuleList;
using rule_lists::rule_list;
using rule_lists::run_listed_rule;
using scan_steps::passes;

constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kEstar = value_of(Stream::word, "subcat", "estar");
constexpr std::uint8_t kSer = value_of(Stream::word, "subcat", "ser");
constexpr std::uint8_t kHaver = value_of(Stream::word, "subcat", "haver");
constexpr std::uint8_t kTimeWord = value_of(Stream::word, "subcat", "timex");
constexpr std::uint8_t kSo = value_of(Stream::word, "subcat", "so");

// upgrade_misc: the word's edges (the end comes back unchanged) and the
// level to give it.
constexpr auto kUpgradeFrame = frame(kPointer, kPointer, kShort);
constexpr Local kStart = kUpgradeFrame[0];  // parameter 1
constexpr Local kEnd = kUpgradeFrame[1];    // parameter 2, in and out
constexpr Local kLevel = kUpgradeFrame[2];

// The labels: the rules at kFirstRule + k, the mark once one held, the
// failure once none did.
constexpr Label kFirstRule = 1;
constexpr Label kMark = 20;
constexpr Label kNoRule = 21;

// The negation at the scan, still unstressed at exactly 0, passed.
bool takes_unstressed_negation(RuleBody& b) {
    return is(b, kCategory, kNegation) && level_is(b, std::int16_t{0}) && passes(b);
}

// After the word just passed, what a verb may have before it: nothing, an
// object pronoun, an adverb, or an adverb and then an object pronoun
// ("não o vi", "não mais quero", "não mais o quero"); then the verb that
// `verb` passes. Each way is tried from the place `from` anew.
template <typename Head, typename Verb>
bool then_verb(RuleBody& b, Head head, Verb verb) {
    return (head() && verb(b)) || (head() && takes(b, kSubcat, kObject) && verb(b)) ||
           (head() && takes(b, kCategory, kAdverb) && verb(b)) ||
           (head() && takes(b, kCategory, kAdverb) && takes(b, kSubcat, kObject) && verb(b));
}

bool takes_plain_verb(RuleBody& b) { return takes(b, kCategory, kVerb); }

bool takes_aux_or_verb(RuleBody& b) {
    return (is(b, kCategory, kAuxiliary) || is(b, kCategory, kVerb)) && passes(b);
}

// The word before the current one, passed leftward, is what `before`
// passes; then, rightward from the word's start, the current word is what
// `current` passes.
template <typename Before, typename Current>
bool between(RuleBody& b, Before before, Current current) {
    return words_left(b, kStart) && before(b) && words_right(b, kStart) && current(b);
}

// 1. A negation right after its verb ("sei não").
bool negation_after_verb(RuleBody& b) { return between(b, takes_verbal, takes_unstressed_negation); }

// 2. A negation before its verb ("não quero", "não o vi").
bool negation_before_verb(RuleBody& b) {
    const auto negation = [&] { return words_right(b, kStart) && takes_unstressed_negation(b); };
    return then_verb(b, negation, takes_verbal);
}

// 3. An unstressed noun or adjective before a verb.
bool noun_before_verb(RuleBody& b) {
    const auto noun = [&] {
        return words_right(b, kStart) && is(b, kCategory, kNounAdj) && level_below(b, global::stress_1) && passes(b);
    };
    return then_verb(b, noun, takes_plain_verb);
}

// 4. A negation that opens its phrase.
bool negation_opens_phrase(RuleBody& b) {
    return words_left(b, kStart) && at_phrase_edge(b) && words_right(b, kStart) && takes_unstressed_negation(b);
}

// 5. An unstressed time word before a word below the middle level.
bool time_word_before_unstressed(RuleBody& b) {
    return words_right(b, kStart) && level_below(b, global::stress_1) && is(b, kSubcat, kTimeWord) && passes(b) &&
           level_below(b, global::stress_0) && passes(b);
}

// An unstressed word that is no subject pronoun, passed.
bool takes_unstressed_non_subject(RuleBody& b) {
    return level_is(b, global::stress_minus_1) && !is(b, kSubcat, kSubject) && passes(b);
}

// 6 and 7. estar or ser between two unstressed words, neither of them a
// subject pronoun and the second no preposition ("que está se vestindo").
template <std::uint8_t Copula>
bool copula_between_unstressed(RuleBody& b) {
    const auto copula = [](RuleBody& r) {
        return takes(r, kSubcat, Copula) && level_is(r, global::stress_minus_1) && !is(r, kSubcat, kSubject) &&
               !is(r, kCategory, kPreposition) && passes(r);
    };
    return between(b, takes_unstressed_non_subject, copula);
}

// 8. A possessive, or a pronoun of degree, after a noun, adjective or
// determiner, before an unstressed word or a verb or auxiliary.
bool possessive_after_noun(RuleBody& b) {
    const auto before = [](RuleBody& r) {
        return (is(r, kCategory, kNounAdj) || is(r, kCat2, kDeterminer)) && passes(r);
    };
    const auto head = [&] {
        return words_left(b, kStart) && before(b) && words_right(b, kStart) &&
               (is(b, kSubcat, kPossessive) || (is(b, kCat2, kPronoun) && is(b, kSubcat, kDegree))) && passes(b);
    };
    return (head() && level_is(b, global::stress_minus_1) && passes(b)) || then_verb(b, head, takes_aux_or_verb);
}

// 9. A subject pronoun after ser ("sou eu").
bool subject_after_ser(RuleBody& b) {
    return between(b, [](RuleBody& r) { return takes(r, kSubcat, kSer); },
                   [](RuleBody& r) { return is(r, kSubcat, kSubject) && takes(r, kCat2, kPronoun); });
}

// 10. A word of the só kind between a determiner and a noun.
bool so_between_determiner_and_noun(RuleBody& b) {
    return between(b, [](RuleBody& r) { return takes(r, kCat2, kDeterminer); },
                   [](RuleBody& r) {
                       return takes(r, kSubcat, kSo) &&
                              (is(r, kCategory, kNounAdj) || is(r, kCategory, kNounVerb)) && passes(r);
                   });
}

// 11. An unstressed form of haver that no verb follows ("há tempo"); a
// next word must be there.
bool haver_before_non_verb(RuleBody& b) {
    return words_right(b, kStart) && is(b, kSubcat, kHaver) && level_is(b, global::stress_minus_1) && passes(b) &&
           !is(b, kCategory, kVerb) && passes(b);
}

constexpr ListRule kUpgradeRules[] = {
    {negation_after_verb},
    {negation_before_verb},
    {noun_before_verb},
    {negation_opens_phrase},
    {time_word_before_unstressed},
    {copula_between_unstressed<kEstar>},
    {copula_between_unstressed<kSer>},
    {possessive_after_noun},
    {subject_after_ser},
    {so_between_determiner_and_noun},
    // haver rises to the middle level only.
    {haver_before_non_verb, [](RuleBody& b) { b.copyvar(kLevel, global::stress_0); }},
};
constexpr RuleList kUpgradeList = rule_list(kFirstRule, kUpgradeRules, kMark, kNoRule, nullptr);

// judgement: savescptr the alternatives of a rule are tried by scanning
// anew from the word's edge, and the place X is the word's start itself: a
// retry at a sync mark coincident with it meets the same word, so neither
// changes an answer.
std::int32_t upgrade_misc_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kLevel);
    phrase_fence(b);
    b.copyvar(kLevel, global::stress_1);
    // 0. A word already stressed keeps what it has.
    if (words_right(b, kStart) && level_above(b, global::stress_0) && passes(b)) return b.fail();
    for (Label step = kFirstRule;;) {
        if (run_listed_rule(b, step, kUpgradeList)) continue;
        switch (step) {
            case kMark:  // The word takes the level, unless the text fixed its stress.
                b.call<"mark_word_stress">(kStart, kLevel);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:  // kNoRule: 12, no rule applies.
                return b.fail_at(step, kNoRule);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("upgrade_misc", kUpgradeFrame), &upgrade_misc_steps>)

}  // namespace lorvana
