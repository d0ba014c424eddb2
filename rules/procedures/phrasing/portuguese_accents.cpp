// The accent shapes of the accented words of a Portuguese phrase. A
// wh-question that is one whole major phrase rises on its interrogative
// (lhs) and falls on its other accents (hsl); an alternative question
// rises on the word before ou; any other phrase rises or falls by what
// each word is (a sentence adverb, the end of a minor phrase, the start of
// a verb phrase, an emphatic word ...), and a comma phrase with a word
// stronger than nuclear ends low.
#include <cstdint>

#include "rules/procedures/phrasing/break_test_scans.h"
#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::passes;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
namespace gp = global::phrasing;

constexpr std::uint8_t kType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kPhraseTone = field_of(Stream::inton_phr, "phr_tone");
constexpr std::uint8_t kBoundTone = field_of(Stream::inton_phr, "bound_tone");
constexpr std::uint8_t kInterrogative = value_of(Stream::word, "subcat", "interrog");
consteval std::uint8_t accent(const char* v) { return value_of(Stream::word, "acc_valu", v); }

// The phrase's edges; the walk's place, the word's end and the walk's
// bound; which of the three cases the phrase is.
constexpr auto kAdjustPorAccentsFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort);
constexpr Local kFirst = kAdjustPorAccentsFrame[0];  // parameter 1
constexpr Local kLast = kAdjustPorAccentsFrame[1];   // parameter 2
constexpr Local kCursor = kAdjustPorAccentsFrame[2];
constexpr Local kWordEnd = kAdjustPorAccentsFrame[3];
constexpr Local kBound = kAdjustPorAccentsFrame[4];
constexpr Local kCase = kAdjustPorAccentsFrame[5];

constexpr std::int16_t kWhQuestion = 1;   // case A
constexpr std::int16_t kAlternative = 2;  // case B
constexpr std::int16_t kOther = 3;        // case C

consteval std::uint8_t type(const char* v) { return value_of(Stream::inton_phr, "type", v); }

bool phrase_type_is(RuleBody& b, std::uint8_t type) {
    return scan_right_from(b, Stream::inton_phr, kFirst) && unit_has(b, Stream::inton_phr, kType, type);
}

void set_accent(RuleBody& b, std::uint8_t value) {
    b.lpta_rpta_loadp(kCursor, kWordEnd);
    b.mark_s(Stream::word, kAccValu, value, 0);
}

// Case A: the interrogative rises, an emphatic word keeps its accent, the
// others fall.
void wh_question_accent(RuleBody& b) {
    if (b.call<"is_accented_wh_word">(kCursor) == 0) {
        set_accent(b, accent("lhs"));
    } else if (b.call<"is_emphatic_word">(kCursor) != 0) {
        set_accent(b, accent("hsl"));
    }
}

// Case B: the word before ou rises, an emphatic word keeps its accent,
// the others fall.
void alternative_accent(RuleBody& b) {
    if (b.call<"is_emphatic_word">(kCursor) == 0) return;
    const bool before_ou = scan_right_from(b, Stream::word, kWordEnd) &&
                           unit_has(b, Stream::word, kSubcat, value_of(Stream::word, "subcat", "ou"));
    set_accent(b, before_ou ? accent("lhs") : accent("hsl"));
}

// Case C, for a word below the nuclear level: the first test that holds
// gives the accent; none: the word keeps the one it has.
void plain_phrase_accent(RuleBody& b) {
    if (b.call<"is_sentential_adverb">(kCursor) == 0) return set_accent(b, accent("lhs"));
    if (b.call<"is_minor_phrase">(kCursor) == 0) return set_accent(b, accent("lsh"));
    if (b.call<"is_start_VP">(kCursor) == 0) return set_accent(b, accent("hsl"));
    if (b.call<"is_emphatic_word">(kCursor) == 0 || b.call<"is_first_adjacent_noun_accent">(kCursor) == 0 ||
        b.call<"is_initial_matrix_verb">(kCursor) == 0 || b.call<"is_accented_wh_word">(kCursor) == 0) {
        set_accent(b, accent("lhs"));
    }
}

std::int32_t adjust_por_accents_steps(RuleBody& b) {
    constexpr Label kWhichCase = 1;
    constexpr Label kWalkTest = 2;
    constexpr Label kWord = 3;
    constexpr Label kNext = 4;
    constexpr Label kDone = 5;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    for (Local slot : {kCursor, kWordEnd, kBound}) b.pointer_local(slot);
    b.numeric_local(kCase);
    stress_fence(b);
    for (Label step = kWhichCase;;) {
        switch (step) {
            case kWhichCase:  // A wh-question that is its whole major phrase,
                              // an alternative question, or any other phrase.
                if (place_tests::same_place(b, kFirst, gp::stretch_start_ptr) &&
                    place_tests::same_place(b, kLast, gp::major_phrase_end_ptr) && phrase_type_is(b, type("wh?"))) {
                    b.assign(kCase, kWhQuestion);
                } else if (phrase_type_is(b, type("alt?"))) {
                    b.assign(kCase, kAlternative);
                } else {
                    b.assign(kCase, kOther);
                }
                start_word_walk(b, kDone, kFirst, kLast, kCursor, kBound);
                step = kWalkTest;
                break;
            case kWalkTest:
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kWord;
                break;
            case kWord:  // Each word in turn, its accent given before the
                         // next is looked at.
                step = kNext;
                if (!word_from(b, kWord, kCursor, kWordEnd) || !scan_right_from(b, Stream::word, kCursor)) break;
                if (b.test_var_ne(kCase, kOther) == 0) {
                    // Cases A and B: accented words only; an annotated
                    // accent stays.
                    if (!level_is(b, gp::accent_stress_level) || accent_fixed(b)) break;
                    if (b.test_var_eq(kCase, kWhQuestion) == 0) {
                        wh_question_accent(b);
                    } else {
                        alternative_accent(b);
                    }
                    break;
                }
                // Case C: accented and nuclear words and stronger ones.
                if (!level_at_least(b, gp::accent_stress_level)) break;
                if (level_above(b, gp::nuclear_stress_level)) {
                    // Stronger than nuclear: a comma phrase ends low.
                    if (phrase_type_is(b, type(","))) {
                        b.lpta_rpta_loadp(kFirst, kLast);
                        b.mark_s(Stream::inton_phr, kPhraseTone, value_of(Stream::inton_phr, "phr_tone", "l"), 0);
                        b.lpta_rpta_loadp(kFirst, kLast);
                        b.mark_s(Stream::inton_phr, kBoundTone, value_of(Stream::inton_phr, "bound_tone", "lb"), 0);
                    }
                    break;
                }
                if (!scan_right_from(b, Stream::word, kCursor) || accent_fixed(b) ||
                    level_above(b, gp::accent_stress_level)) {
                    break;
                }
                plain_phrase_accent(b);
                break;
            case kNext:
                step = b.forto_adv_upto_r(kDone, kWalkTest, kWord, Stream::word, kCursor, kBound) != 0 ? b.backtrack()
                                                                                                        : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// is_accented_wh_word: the word's start.
constexpr auto kWordTestFrame = frame(kPointer);
constexpr Local kWordStart = kWordTestFrame[0];  // parameter 1

// An interrogative, or a form of ser between two interrogatives (Quem é
// quem?).
std::int32_t is_accented_wh_word_steps(RuleBody& b) {
    b.bind(kWordStart, 1);
    stress_fence(b);
    if (scan_right_from(b, Stream::word, kWordStart) && is(b, kSubcat, kInterrogative)) return b.succeed();
    const bool ser_between = scan_within_phrase(b, kWordStart, false) && is(b, kSubcat, kInterrogative) &&
                             scan_right_from(b, Stream::word, kWordStart) &&
                             is(b, kSubcat, value_of(Stream::word, "subcat", "ser")) && passes(b) &&
                             is(b, kSubcat, kInterrogative);
    return ser_between ? b.succeed() : b.fail();
}

// get_nonpickup_word: two places in, two out; it hands the outputs back
// as they came.
constexpr auto kNonpickupFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t get_nonpickup_word_steps(RuleBody& b) {
    constexpr Local kOutC = kNonpickupFrame[2];
    constexpr Local kOutD = kNonpickupFrame[3];
    b.bind(kNonpickupFrame[0], 1);
    b.bind(kNonpickupFrame[1], 2);
    b.bind(kOutC, 3);
    b.bind(kOutD, 4);
    b.no_fence();
    b.write_back(kOutC, 3);
    b.write_back(kOutD, 4);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_por_accents", kAdjustPorAccentsFrame), &adjust_por_accents_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_accented_wh_word", kWordTestFrame), &is_accented_wh_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_nonpickup_word", kNonpickupFrame), &get_nonpickup_word_steps>)

}  // namespace lorvana
