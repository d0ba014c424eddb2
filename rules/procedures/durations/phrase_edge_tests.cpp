// Rule module f61_28: four questions about the word right of (or left of)
// a place, which the nucleus rules choose their factors by and the vowel
// rules the voicing of a nucleus: is it the edge of a minor phrase (its
// accent lsh), does one end just before it, is it a stressed word before a
// destressed one, and is it a content word (an open class). They change
// nothing; their answer is all.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace rule_lists;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

constexpr std::uint8_t kAccent = field_of(Stream::word, "acc_valu");
constexpr std::uint8_t kMinorEdgeAccent = value_of(Stream::word, "acc_valu", "lsh");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kNumber = field_of(Stream::word, "number");

consteval std::uint8_t category(std::string_view v) { return value_of(Stream::word, "category", v); }
consteval std::uint8_t cat2(std::string_view v) { return value_of(Stream::word, "cat2", v); }
consteval std::uint8_t subcat(std::string_view v) { return value_of(Stream::word, "subcat", v); }

// Is the word at the scan's field `f` one of `values`? The values are of
// one field of one word, so at most one can match: the alternatives at the
// same scan place are a plain or.
bool word_has_any(RuleBody& b, std::uint8_t f, std::initializer_list<std::uint8_t> values) {
    for (const std::uint8_t v : values) {
        if (unit_has(b, Stream::word, f, v)) return true;
    }
    return false;
}

constexpr auto kPlaceFrame = frame(kPointer);
constexpr Local kP = kPlaceFrame[0];

// ---- is_minor_phrase_edge(p) ----------------------------------------------------

std::int32_t is_minor_phrase_edge_steps(RuleBody& b) {
    constexpr Label kNo = 2;
    b.bind(kP, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The one word right of p carries the accent lsh.
                b.starttest(kNo);
                b.lpta_loadp(kP);
                if (b.setscan_nof_r(Stream::word) != 0 || !scan_steps::takes(b, Stream::word, kAccent, kMinorEdgeAccent)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            default:
                return b.fail_at(step, kNo);
        }
    }
}

// ---- following_minor_phrase_edge(p) -----------------------------------------------

constexpr auto kFollowingFrame = frame(kPointer, kPointer);
constexpr Local kAt = kFollowingFrame[0];
constexpr Local kQ = kFollowingFrame[1];  // before the word left of p

std::int32_t following_minor_phrase_edge_steps(RuleBody& b) {
    constexpr Label kPrevious = 2;
    constexpr Label kEdge = 3;
    constexpr Label kNoEdge = 4;
    b.bind(kAt, 1);
    b.pointer_local(kQ);
    b.no_fence();
    // The one step taken is a scan's first, which no fence refuses.
    b.fence(1, constant::durations::string_l);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Back over the word before p; none (the first word):
                     // q stays null.
                b.starttest(kPrevious);
                if (!scan_left_from(b, Stream::word, kAt) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kPrevious, kQ);
                step = kPrevious;
                break;
            case kPrevious:  // Does that word end a minor phrase?
                if (place_tests::is_null(b, kQ)) return b.fail();
                b.starttest(kEdge);
                b.bspush_ca_boa(kNoEdge);
                step = b.call<"is_minor_phrase_edge">(kQ) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kEdge:
                return b.succeed();
            case kNoEdge:
                b.bspop_boa();
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- is_phon_phrase_edge(p) -------------------------------------------------------

// The stress level of the word at the scan against 0: above it (0 pushed
// last, if_testlt) or below it (if_testgt). No word: false.
bool stress_level_above_0(RuleBody& b) {
    if (b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_i(0);
    return b.if_testlt() == 0;
}
bool stress_level_below_0(RuleBody& b) {
    if (b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_i(0);
    return b.if_testgt() == 0;
}

std::int32_t is_phon_phrase_edge_steps(RuleBody& b) {
    constexpr Label kNo = 2;
    b.bind(kP, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A stressed word, then a destressed one.
                b.starttest(kNo);
                if (!scan_right_from(b, Stream::word, kP) || !stress_level_above_0(b) || !passes(b) ||
                    !stress_level_below_0(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            default:
                return b.fail_at(step, kNo);
        }
    }
}

// ---- is_open_class(p) -------------------------------------------------------------

bool word_at_p(RuleBody& b) { return scan_right_from(b, Stream::word, kP); }

// The word's stress level is below that of an accented word (1).
bool below_accent_level(RuleBody& b) {
    if (b.npush_fld(Stream::word, kStressLevel) != 0) return false;
    b.npush_v(global::stress_1);
    return b.if_testgt() == 0;
}

// Rows 1 to 7 at labels 1 to 7; a row that holds answers at kOpen or
// kClosed, and so does the end of the list.
constexpr Label kOpen = 8;
constexpr Label kClosed = 9;
constexpr ListRule kOpenClassRules[] = {
    // 1: ser and estar are function verbs.
    {[](RuleBody& b) { return word_has_any(b, kSubcat, {subcat("ser"), subcat("estar")}) && passes(b); }, nullptr,
     kClosed},
    // 2: ter, haver and dever as auxiliaries, below the accent level.
    {[](RuleBody& b) {
         return word_has_any(b, kSubcat, {subcat("ter"), subcat("haver"), subcat("dever")}) &&
                below_accent_level(b) && passes(b);
     },
     nullptr, kClosed},
    // 3: possessives.
    {[](RuleBody& b) { return word_has_any(b, kSubcat, {subcat("poss")}) && passes(b); }, nullptr, kClosed},
    // 4: subject and object pronouns.
    {[](RuleBody& b) { return word_has_any(b, kSubcat, {subcat("subj"), subcat("obj")}) && passes(b); }, nullptr,
     kClosed},
    // 5: nouns, adjectives, verbs, adverbs.
    {[](RuleBody& b) {
         return word_has_any(b, kCategory,
                             {category("nounadj"), category("noun_verb"), category("verb"), category("adv")}) &&
                passes(b);
     },
     nullptr, kOpen},
    // 6: mais, muito, names, and the verb forms.
    {[](RuleBody& b) {
         return (word_has_any(b, kSubcat, {subcat("mais"), subcat("muito"), subcat("prop_name")}) ||
                 word_has_any(b, kCat2, {cat2("inf"), cat2("prespart"), cat2("pastpart")})) &&
                passes(b);
     },
     nullptr, kOpen},
    // 7: a word of unknown number is taken for a content word.
    {[](RuleBody& b) {
         return unit_has(b, Stream::word, kNumber, value_of(Stream::word, "number", "unknown")) && passes(b);
     },
     nullptr, kOpen},
};
constexpr RuleList kOpenClassList = rule_list(1, kOpenClassRules, kClosed, kClosed, &word_at_p);

std::int32_t is_open_class_steps(RuleBody& b) {
    b.bind(kP, 1);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kOpenClassList)) continue;
        switch (step) {
            case kOpen:
                return b.succeed();
            default:
                return b.fail_at(step, kClosed);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_minor_phrase_edge", kPlaceFrame), &is_minor_phrase_edge_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("following_minor_phrase_edge", kFollowingFrame), &following_minor_phrase_edge_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_phon_phrase_edge", kPlaceFrame), &is_phon_phrase_edge_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_open_class", kPlaceFrame), &is_open_class_steps>)

}  // namespace lorvana
