// The Portuguese destressing of rule module f61_32: words that would keep a
// full stress lose it in context. A verb before its infinitive ("vou
// comer": the auxiliaries of ter, ir and dever unstressed, any other verb
// at the middle level, "quero comer"), and a verb before the one stressed
// word that ends its phrase ("comeu pão."); the inner names of a run of
// proper names ("João Pedro Silva", "José da Silva"); the first part of a
// hyphenated compound ("guarda-chuva", not the verb of "vi-a").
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
using scan_steps::keep_scan_place;
using scan_steps::passes;

constexpr std::uint8_t kTer = value_of(Stream::word, "subcat", "ter");
constexpr std::uint8_t kIr = value_of(Stream::word, "subcat", "ir");
constexpr std::uint8_t kDever = value_of(Stream::word, "subcat", "dever");
constexpr std::uint8_t kPlaceWord = value_of(Stream::word, "subcat", "placex");
constexpr std::uint8_t kAdverbialPhrase = value_of(Stream::word, "subcat", "advphr");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");

// The label a kept place names; a read never resumes it.
constexpr Label kKept = 1;

// The word at the scan is a proper name, and the scan passes it.
bool takes_name(RuleBody& b) { return takes(b, kSubcat, kProperName); }

// No proper name that the scan can pass comes next (also: the name is
// there but the fence stops the scan).
bool no_name_next(RuleBody& b) { return !(is(b, kSubcat, kProperName) && passes(b)); }

// ---- destress_verbs -----------------------------------------------------------

// The word's edges (the end in and out) and the level to give it.
constexpr auto kVerbsFrame = frame(kPointer, kPointer, kShort);
constexpr Local kVerbStart = kVerbsFrame[0];  // parameter 1
constexpr Local kVerbEnd = kVerbsFrame[1];    // parameter 2, in and out
constexpr Local kVerbLevel = kVerbsFrame[2];

constexpr Label kVerbRules = 1;
constexpr Label kMarkHere = 10;
constexpr Label kMarkAndMove = 11;
constexpr Label kNoVerbRule = 12;

// A verb form that an infinitive may follow, passed.
bool takes_verb_form(RuleBody& b) {
    return (is(b, kCategory, kVerb) || is(b, kCategory, kNounVerb) || is(b, kCat2, kPresentParticiple)) &&
           passes(b);
}

// 2. A verb form before an infinitive: ter, ir and dever lose their stress
// ("vou comer"), any other verb keeps the middle level ("quero comer").
bool verb_before_infinitive(RuleBody& b) {
    return words_right(b, kVerbStart) && takes_verb_form(b) && takes(b, kCat2, kInfinitive);
}
void auxiliary_unstressed(RuleBody& b) {
    if (words_right(b, kVerbStart) &&
        (is(b, kSubcat, kTer) || is(b, kSubcat, kIr) || is(b, kSubcat, kDever)) && passes(b)) {
        b.copyvar(kVerbLevel, global::stress_minus_1);
    }
}

// 3. A verb before one stressed word (no place word, no adverbial phrase)
// that ends the phrase or that an unstressed word follows ("comeu pão.");
// the caller's walk goes on after that word.
bool verb_before_last_stressed(RuleBody& b) {
    if (!(words_right(b, kVerbStart) && (takes_verb_form(b) || takes(b, kCat2, kInfinitive)))) return false;
    if (!(level_above(b, global::stress_0) && !is(b, kSubcat, kPlaceWord) && !is(b, kSubcat, kAdverbialPhrase) &&
          passes(b))) {
        return false;
    }
    keep_scan_place(b, kKept, kVerbEnd);
    return at_phrase_edge(b) || (level_is(b, global::stress_minus_1) && passes(b));
}

constexpr ListRule kVerbRulesList[] = {
    {verb_before_infinitive, auxiliary_unstressed, kMarkHere},
    {verb_before_last_stressed},
};
constexpr RuleList kVerbList = rule_list(kVerbRules, kVerbRulesList, kMarkAndMove, kNoVerbRule, nullptr);

// judgement: bspush_ca_scan the verb forms of rules 2 and 3 are one test
// of the word at the scan, not alternatives: the word is the same
// whichever holds, and nothing after depends on which did; the level of
// rule 2 is chosen by a plain read, not a statement of its own
// (starttest_l): nothing after it is retried.
std::int32_t destress_verbs_steps(RuleBody& b) {
    b.bind(kVerbStart, 1);
    b.bind(kVerbEnd, 2);
    b.numeric_local(kVerbLevel);
    phrase_fence(b);
    b.copyvar(kVerbLevel, global::stress_0);
    // 1. A word already unstressed is left.
    if (words_right(b, kVerbStart) && level_is(b, global::stress_minus_1) && passes(b)) return b.fail();
    for (Label step = kVerbRules;;) {
        if (run_listed_rule(b, step, kVerbList)) continue;
        switch (step) {
            case kMarkHere:  // The caller goes on after the verb.
                b.call<"mark_word_stress">(kVerbStart, kVerbLevel);
                return b.succeed();
            case kMarkAndMove:  // The caller goes on after the stressed word.
                b.call<"mark_word_stress">(kVerbStart, kVerbLevel);
                b.write_back(kVerbEnd, 2);
                return b.succeed();
            default:  // kNoVerbRule: 4, no rule applies.
                return b.fail_at(step, kNoVerbRule);
        }
    }
}

// ---- destress_proper_names ----------------------------------------------------

// The word's edges (the end in and out); the first and last edge of the
// names to destress; the start kept; the loop's pointer and bound; the
// level.
constexpr auto kNamesFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kNameStart = kNamesFrame[0];  // parameter 1
constexpr Local kNameEnd = kNamesFrame[1];    // parameter 2, in and out
constexpr Local kFirstEdge = kNamesFrame[2];  // P1
constexpr Local kLastEdge = kNamesFrame[3];   // P2
constexpr Local kStartKept = kNamesFrame[4];  // P3
constexpr Local kCursor = kNamesFrame[5];
constexpr Local kBound = kNamesFrame[6];
constexpr Local kNameLevel = kNamesFrame[7];

constexpr Label kNameRules = 1;
constexpr Label kDestress = 10;
constexpr Label kLoopTest = 11;
constexpr Label kLoopWord = 12;
constexpr Label kLoopNext = 13;
constexpr Label kLoopDone = 14;
constexpr Label kNoNameRule = 15;

// 2. Two names, or a name, a preposition and a name ("Ana Maria", "José
// da Silva"), with no name before or after: the first is destressed.
bool two_part_name(RuleBody& b) {
    if (!words_left(b, kNameStart)) return false;
    keep_scan_place(b, kKept, kStartKept);
    if (!no_name_next(b)) return false;
    const auto first = [&] {
        if (!words_right(b, kStartKept)) return false;
        keep_scan_place(b, kKept, kFirstEdge);
        if (!takes_name(b)) return false;
        keep_scan_place(b, kKept, kLastEdge);
        return true;
    };
    const auto second_ends_run = [&] {
        if (!takes_name(b)) return false;
        keep_scan_place(b, kKept, kNameEnd);
        return no_name_next(b);
    };
    return (first() && second_ends_run()) || (first() && takes(b, kCategory, kPreposition) && second_ends_run());
}

// 3. Three names, the second destressed ("João Pedro Silva"), or four, the
// second and third; the caller goes on after the last.
bool inner_names(RuleBody& b) {
    if (!(words_right(b, kNameStart) && takes_name(b))) return false;
    keep_scan_place(b, kKept, kFirstEdge);
    if (!takes_name(b)) return false;
    keep_scan_place(b, kKept, kLastEdge);
    const auto last_name = [&] {
        if (!takes_name(b)) return false;
        keep_scan_place(b, kKept, kNameEnd);
        return no_name_next(b);
    };
    if (last_name()) return true;
    if (!(words_right(b, kLastEdge) && takes_name(b))) return false;
    keep_scan_place(b, kKept, kLastEdge);
    return last_name();
}

// 4. A longer run: the second name is destressed and the caller goes on
// at the third.
bool second_of_long_run(RuleBody& b) {
    if (!(words_right(b, kNameStart) && takes_name(b))) return false;
    keep_scan_place(b, kKept, kFirstEdge);
    if (!takes_name(b)) return false;
    keep_scan_place(b, kKept, kLastEdge);
    keep_scan_place(b, kKept, kNameEnd);
    return is(b, kSubcat, kProperName) && passes(b);
}

constexpr ListRule kNameRulesList[] = {{two_part_name}, {inner_names}, {second_of_long_run}};
constexpr RuleList kNameList = rule_list(kNameRules, kNameRulesList, kDestress, kNoNameRule, nullptr);

// judgement: savescptr the places of destress_proper_names are kept as
// reads: a retry at a sync mark coincident with one spans the same words,
// so it cannot make a rule hold that failed.
std::int32_t destress_proper_names_steps(RuleBody& b) {
    b.bind(kNameStart, 1);
    b.bind(kNameEnd, 2);
    for (Local slot : {kFirstEdge, kLastEdge, kStartKept, kCursor, kBound}) b.pointer_local(slot);
    b.numeric_local(kNameLevel);
    phrase_fence(b);
    // 1. Only a stressed name can start a run.
    if (words_right(b, kNameStart) && level_below(b, global::stress_1) && passes(b)) return b.fail();
    for (Label step = kNameRules;;) {
        if (run_listed_rule(b, step, kNameList)) continue;
        switch (step) {
            case kDestress:  // DESTRESS: every word from the first edge up to the last.
                b.startloop(kLoopDone);
                b.lpta_loadp(kFirstEdge);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kCursor);
                b.lpta_loadp(kLastEdge);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kBound);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kLoopWord;
                break;
            case kLoopWord:  // A word here takes the middle level; none: skipped.
                if (words_right(b, kCursor) && passes(b)) {
                    b.move_i(kNameLevel, 0);
                    b.call<"mark_word_stress">(kCursor, kNameLevel);
                }
                step = kLoopNext;
                break;
            case kLoopNext:
                step = b.forto_adv_upto_r(kLoopDone, kDestress, kLoopWord, Stream::word, kCursor, kBound) != 0
                           ? b.backtrack()
                           : kLoopDone;
                break;
            case kLoopDone:  // The caller goes on after the run's last name.
                b.write_back(kNameEnd, 2);
                return b.succeed();
            default:  // kNoNameRule: 5, no rule applies.
                return b.fail_at(step, kNoNameRule);
        }
    }
}

// ---- destress_compounds -------------------------------------------------------

// The word's edges; the level to give it.
constexpr auto kCompoundsFrame = frame(kPointer, kPointer, kShort);
constexpr Local kPartStart = kCompoundsFrame[0];  // parameter 1
constexpr Local kPartEnd = kCompoundsFrame[1];    // parameter 2
constexpr Local kPartLevel = kCompoundsFrame[2];

std::int32_t destress_compounds_steps(RuleBody& b) {
    b.bind(kPartStart, 1);
    b.bind(kPartEnd, 2);
    b.numeric_local(kPartLevel);
    phrase_fence(b);
    // 1. Only a stressed word.
    if (words_right(b, kPartStart) && level_below(b, global::stress_1) && passes(b)) return b.fail();
    // 2. A verb and its enclitic pronoun ("vi-a") keep the verb's stress.
    if (words_right(b, kPartEnd) && is(b, kCat2, kPronoun) && passes(b)) return b.fail();
    // 3. The first part of a compound ("guarda-chuva") only.
    if (b.call<"followed_by_hyphen">(kPartStart, kPartEnd) != 0) return b.fail();
    // 4. It takes the middle level.
    b.move_i(kPartLevel, 0);
    b.call<"mark_word_stress">(kPartStart, kPartLevel);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("destress_verbs", kVerbsFrame), &destress_verbs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("destress_proper_names", kNamesFrame), &destress_proper_names_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("destress_compounds", kCompoundsFrame), &destress_compounds_steps>)

}  // namespace lorvana
