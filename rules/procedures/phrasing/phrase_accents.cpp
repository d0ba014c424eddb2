// The accents of a phrase around its nucleus: a phrase without a nuclear
// tone is left alone; before a nucleus stronger than nuclear the nearest
// weak word (and, for a still stronger one, the weak run before it) loses
// its accent; in a question the word right before the nucleus does; after
// the nucleus no word keeps an accent; then the Portuguese accent shapes,
// and last the nucleus takes the accent its phrase's nuclear tone calls for.
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/place_tests.h"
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

constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kType = field_of(Stream::inton_phr, "type");

// The phrase's edges, the nuclear word's edges, the word that a strong
// nucleus weakens, the run before it and the place before that run, and
// the walks' bound.
constexpr auto kAdjustAccentsFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                           kPointer, kPointer);
constexpr Local kStart = kAdjustAccentsFrame[0];         // parameter 1
constexpr Local kEnd = kAdjustAccentsFrame[1];           // parameter 2
constexpr Local kNuclearStart = kAdjustAccentsFrame[2];  // parameter 3
constexpr Local kNuclearEnd = kAdjustAccentsFrame[3];    // parameter 4
constexpr Local kTarget = kAdjustAccentsFrame[4];
constexpr Local kRunStart = kAdjustAccentsFrame[5];
constexpr Local kRunCandidate = kAdjustAccentsFrame[6];
constexpr Local kBound = kAdjustAccentsFrame[7];
constexpr Local kCursor = kAdjustAccentsFrame[8];

bool tone_is(RuleBody& b, std::uint8_t tone) {
    return scan_right_from(b, Stream::inton_phr, kStart) && unit_has(b, Stream::inton_phr, kNucTone, tone);
}
bool type_is(RuleBody& b, std::uint8_t type) {
    return scan_right_from(b, Stream::inton_phr, kStart) && unit_has(b, Stream::inton_phr, kType, type);
}

// The nuclear word's level against a level constant.
bool nucleus_above(RuleBody& b, Var level) {
    return scan_right_from(b, Stream::word, kNuclearStart) && level_above(b, level);
}

// Nuclear tone to the nucleus's accent.
struct ToneAccent {
    std::uint8_t tone;
    std::uint8_t accent;
};
constexpr ToneAccent kToneAccents[] = {
    {value_of(Stream::inton_phr, "nuc_tone", "H"), value_of(Stream::word, "acc_valu", "h")},
    {value_of(Stream::inton_phr, "nuc_tone", "L"), value_of(Stream::word, "acc_valu", "l")},
    {value_of(Stream::inton_phr, "nuc_tone", "LSH"), value_of(Stream::word, "acc_valu", "lsh")},
    {value_of(Stream::inton_phr, "nuc_tone", "LHS"), value_of(Stream::word, "acc_valu", "lhs")},
    {value_of(Stream::inton_phr, "nuc_tone", "HSL"), value_of(Stream::word, "acc_valu", "hsl")},
    {value_of(Stream::inton_phr, "nuc_tone", "HLS"), value_of(Stream::word, "acc_valu", "hls")},
};

std::int32_t adjust_accents_steps(RuleBody& b) {
    constexpr Label kToneless = 1;
    constexpr Label kStrongNucleus = 2;
    constexpr Label kRun = 3;
    constexpr Label kRunWord = 4;
    constexpr Label kRunWalkTest = 5;
    constexpr Label kRunWalkWord = 6;
    constexpr Label kRunWalkNext = 7;
    constexpr Label kQuestion = 8;
    constexpr Label kAfterNucleus = 9;
    constexpr Label kAfterTest = 10;
    constexpr Label kAfterWord = 11;
    constexpr Label kAfterNext = 12;
    constexpr Label kLanguage = 13;
    constexpr Label kNucleusAccent = 14;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kNuclearStart, 3);
    b.bind(kNuclearEnd, 4);
    for (Local slot : {kTarget, kRunStart, kRunCandidate, kBound, kCursor}) b.pointer_local(slot);
    stress_fence(b);
    // judgement: language_branches the other languages' exceptions in these
    // steps choose only their own branches; Portuguese takes every step.
    // judgement: adjust_accents the advanc between the words before a strong
    // nucleus is left out: the word scan crosses the sync between them.
    for (Label step = kToneless;;) {
        switch (step) {
            case kToneless:  // A phrase without a nuclear tone takes no accents.
                if (tone_is(b, value_of(Stream::inton_phr, "nuc_tone", "none")) ||
                    tone_is(b, value_of(Stream::inton_phr, "nuc_tone", "noneZero"))) {
                    return b.fail();
                }
                step = kStrongNucleus;
                break;
            case kStrongNucleus: {  // Before a nucleus above nuclear: the word
                                    // before it, or the one before that when
                                    // the nearer is unaccented, loses its accent.
                step = kQuestion;
                if (!nucleus_above(b, gp::nuclear_stress_level)) break;
                if (!scan_left_from(b, Stream::word, kNuclearStart)) break;
                const bool near_weak = level_at_most(b, gp::unaccented_stress_level);
                const bool near_below = level_below(b, gp::nuclear_stress_level);
                if (!passes(b)) break;
                keep_scan_place(b, kStrongNucleus, kTarget);
                if (near_weak && level_below(b, gp::nuclear_stress_level) && passes(b)) {
                    keep_scan_place(b, kStrongNucleus, kTarget);
                } else if (!near_below) {
                    break;
                }
                b.call<"mark_word_stress">(kTarget, gp::unaccented_stress_level);
                step = nucleus_above(b, gp::strong_stress_level) ? kRun : kQuestion;
                break;
            }
            case kRun:  // Above strong: the run of weak words before the
                        // target, which must still have a word before it.
                b.copyvar(kRunStart, global::no_unit);
                b.copyvar(kRunCandidate, global::no_unit);
                step = scan_left_from(b, Stream::word, kTarget) ? kRunWord : kQuestion;
                break;
            case kRunWord:  // The word before the scan: a weak one joins
                            // the run (the run so far then has a word before
                            // it); a strong one ends the run; with no word
                            // left the run's first word stays out of it.
                if (level_below(b, gp::nuclear_stress_level) && passes(b)) {
                    b.copyvar(kRunCandidate, kRunStart);
                    keep_scan_place(b, kRunWord, kRunStart);
                    break;
                }
                if (!level_at_least(b, gp::nuclear_stress_level)) b.copyvar(kRunStart, kRunCandidate);
                if (place_tests::is_null(b, kRunStart)) {
                    step = kQuestion;
                    break;
                }
                start_word_walk(b, kQuestion, kRunStart, kTarget, kCursor, kBound);
                step = kRunWalkTest;
                break;
            case kRunWalkTest:
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kRunWalkWord;
                break;
            case kRunWalkWord:
                b.call<"demote_word">(kCursor, gp::zero_stress_level);
                step = kRunWalkNext;
                break;
            case kRunWalkNext:
                step = b.forto_adv_upto_r(kQuestion, kRunWalkTest, kRunWalkWord, Stream::word, kCursor, kBound) != 0
                           ? b.backtrack()
                           : kQuestion;
                break;
            case kQuestion:  // In a question the word right before the
                             // nucleus is unaccented.
                if ((type_is(b, value_of(Stream::inton_phr, "type", "?")) ||
                     type_is(b, value_of(Stream::inton_phr, "type", "??"))) &&
                    scan_left_from(b, Stream::word, kNuclearStart) && level_above(b, gp::unaccented_stress_level) &&
                    passes(b)) {
                    keep_scan_place(b, kQuestion, kTarget);
                    b.call<"mark_word_stress">(kTarget, gp::unaccented_stress_level);
                }
                step = kAfterNucleus;
                break;
            case kAfterNucleus:  // No accent after the nucleus.
                start_word_walk(b, kLanguage, kNuclearEnd, kEnd, gp::word_start_ptr, kBound);
                step = kAfterTest;
                break;
            case kAfterTest:
                step = b.forall_to_test(gp::word_start_ptr, kBound) != 0 ? b.backtrack() : kAfterWord;
                break;
            case kAfterWord:
                if (word_from(b, kAfterWord, gp::word_start_ptr, gp::word_end_ptr) &&
                    scan_right_from(b, Stream::word, gp::word_start_ptr) && !stress_fixed(b) &&
                    level_above(b, gp::unaccented_stress_level)) {
                    b.lpta_rpta_loadp(gp::word_start_ptr, gp::word_end_ptr);
                    if (b.mark_v(Stream::word, kStressLevel, gp::unaccented_stress_level, 0) == 0) {
                        b.lpta_rpta_loadp(gp::word_start_ptr, gp::word_end_ptr);
                        b.mark_s(Stream::word, kAccValu, value_of(Stream::word, "acc_valu", "undefined"), 0);
                    }
                }
                step = kAfterNext;
                break;
            case kAfterNext:
                step = b.forto_adv_upto_r(kLanguage, kAfterTest, kAfterWord, Stream::word, gp::word_start_ptr, kBound) !=
                               0
                           ? b.backtrack()
                           : kLanguage;
                break;
            case kLanguage:  // The language's accent shapes.
                if (driver::language_is(b, gp::lang_portuguese)) {
                    b.call<"adjust_lg_specific_accents">(kStart, kEnd, kNuclearStart, kNuclearEnd);
                }
                step = kNucleusAccent;
                break;
            case kNucleusAccent: {  // The nucleus's accent, from the nuclear
                                    // tone, unless an annotation gave it one.
                if (!scan_right_from(b, Stream::word, kNuclearStart) || accent_fixed(b)) return b.succeed();
                for (const ToneAccent& row : kToneAccents) {
                    if (tone_is(b, row.tone)) {
                        b.lpta_rpta_loadp(kNuclearStart, kNuclearEnd);
                        b.mark_s(Stream::word, kAccValu, row.accent, 0);
                        break;
                    }
                }
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_accents", kAdjustAccentsFrame), &adjust_accents_steps>)

}  // namespace lorvana
