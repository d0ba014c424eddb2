// The Portuguese word stress of one intonation phrase: each word goes to a
// chain of rules (the first that applies handles it, and may take the
// words after it along), then the phrase's last word takes the accent
// level unless it is joined by a hyphen to the word before or is a
// post-nuclear expression (a final place adverb is destressed).
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
namespace gp = global::phrasing;

constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kPlace = value_of(Stream::word, "subcat", "placex");

// The phrase's edges; the word worked on (its start is the walk's place)
// and the walk's bound; whether a wh-word was upgraded; and the last
// word's start, the place before it and the start of the word before.
constexpr auto kAdjustPorWordStressFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort, kPointer,
                                                 kPointer, kPointer);
constexpr Local kStart = kAdjustPorWordStressFrame[0];  // parameter 1
constexpr Local kEnd = kAdjustPorWordStressFrame[1];    // parameter 2
constexpr Local kWordStart = kAdjustPorWordStressFrame[2];
constexpr Local kWordEnd = kAdjustPorWordStressFrame[3];
constexpr Local kBound = kAdjustPorWordStressFrame[4];
constexpr Local kDone = kAdjustPorWordStressFrame[5];
constexpr Local kLast = kAdjustPorWordStressFrame[6];
constexpr Local kPrevEnd = kAdjustPorWordStressFrame[7];
constexpr Local kPrevStart = kAdjustPorWordStressFrame[8];

// The chain of rules, in order; the first that applies has handled the
// word. The last one's answer does not matter.
void word_stress_chain(RuleBody& b) {
    const bool handled = b.call<"upgrade_wh_word">(kWordStart, kWordEnd, kStart, kDone) == 0 ||
                         b.call<"upgrade_misc">(kWordStart, kWordEnd) == 0 ||
                         b.call<"destress_postnuclear_expr">(kWordStart, kWordEnd) == 0 ||
                         b.call<"destress_adverbs">(kWordStart, kWordEnd) == 0 ||
                         b.call<"destress_verbs">(kWordStart, kWordEnd) == 0 ||
                         b.call<"destress_proper_names">(kWordStart, kWordEnd) == 0 ||
                         b.call<"destress_numbers">(kWordStart, kWordEnd) == 0 ||
                         b.call<"destress_compounds">(kWordStart, kWordEnd) == 0;
    if (!handled) b.call<"destress_nps">(kWordStart, kWordEnd);
}

std::int32_t adjust_por_word_stress_steps(RuleBody& b) {
    constexpr Label kWalk = 1;
    constexpr Label kWalkTest = 2;
    constexpr Label kWord = 3;
    constexpr Label kFinal = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    for (Local slot : {kWordStart, kWordEnd, kBound, kLast, kPrevEnd, kPrevStart}) b.pointer_local(slot);
    b.numeric_local(kDone);
    stress_fence(b);
    for (Label step = kWalk;;) {
        switch (step) {
            case kWalk:  // No wh-word upgraded yet; the words from the first.
                b.assign(kDone, 0);
                start_word_walk(b, kFinal, kStart, kEnd, kWordStart, kBound);
                step = kWalkTest;
                break;
            case kWalkTest:
                step = b.forall_to_test(kWordStart, kBound) != 0 ? b.backtrack() : kWord;
                break;
            case kWord:  // The word goes to the chain; the walk goes on after
                         // the words the rule that handled it took along
                         // (a place with no word to cross: the next place).
                if (word_from(b, kWord, kWordStart, kWordEnd)) {
                    word_stress_chain(b);
                } else if (scan_right_from(b, Stream::word, kWordStart) && b.advanc() == 0) {
                    keep_scan_place(b, kWord, kWordEnd);
                } else {
                    step = kFinal;
                    break;
                }
                b.startloop(kFinal);
                b.lpta_loadpn(kWordEnd);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kWordStart);
                step = kWalkTest;
                break;
            case kFinal:  // The last word, when below the accent level, takes
                          // it, unless a hyphen joins it to the word before
                          // or it ends the phrase as a post-nuclear
                          // expression (a place adverb is destressed).
                if (!scan_left_from(b, Stream::word, kEnd) || !level_below(b, gp::accent_stress_level) || !passes(b)) {
                    return b.succeed();
                }
                keep_scan_place(b, kFinal, kLast);
                if (b.advanc() != 0) return b.succeed();
                keep_scan_place(b, kFinal, kPrevEnd);
                if (!passes(b)) return b.succeed();
                keep_scan_place(b, kFinal, kPrevStart);
                if (b.call<"followed_by_hyphen">(kPrevStart, kPrevEnd) == 0) return b.succeed();
                if (b.call<"is_postnuclear_expr">(kLast, kEnd) == 0) {
                    if (scan_right_from(b, Stream::word, kLast) && unit_has(b, Stream::word, kSubcat, kPlace)) {
                        b.call<"mark_word_stress">(kLast, gp::destressed_stress_level);
                    }
                    return b.succeed();
                }
                b.call<"mark_word_stress">(kLast, gp::accent_stress_level);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_por_word_stress", kAdjustPorWordStressFrame), &adjust_por_word_stress_steps>)

}  // namespace lorvana
