// Rule module f61_27, the accent peak: the high part of a prenuclear
// accent ("h", "lhs", "lsh"). How high the peak of the accented word
// rises (more for the phrase's first peak, for a strongly stressed word,
// less after a strong peak earlier in the phrase), a start point below it,
// and the height of a third point that the driver writes later on, lower
// when the next accent is close or the next word is low. Heights are
// percentages of the range above the baseline; both points lie early in
// their syllable's nucleus.
#include <cstdint>

#include "rules/procedures/intonation/tone_scans.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using cell_arithmetic::add_to;
using place_tests::different_places;
using place_tests::same_place;
using place_tests::same_value;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::run_listed_rule;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using tone_scans::field_above;
using tone_scans::field_below;
using tone_scans::field_is;
using tone_scans::syllable_is;

namespace g = global::intonation;
namespace kc = constant::intonation;

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAccValu = field_of(Stream::word, "acc_valu");
constexpr std::uint8_t kAccentLsh = value_of(Stream::word, "acc_valu", "lsh");
constexpr std::uint8_t kAccentL = value_of(Stream::word, "acc_valu", "l");

constexpr auto kPeakFrame = frame(kShort, kShort, kShort, kShort, kShort, kPointer);
constexpr Local kKind = kPeakFrame[0];  // parameter 1: 0 "h", 1 "lhs", 2 "lsh"
constexpr Local kPeak = kPeakFrame[1];
constexpr Local kStart = kPeakFrame[2];
constexpr Local kStartTime = kPeakFrame[3];
constexpr Local kPeakTime = kPeakFrame[4];
constexpr Local kSaved = kPeakFrame[5];

// The word at the scan is stressed, and is passed.
bool stressed_word(RuleBody& b) { return field_above(b, Stream::word, kStressLevel, 0) && passes(b); }

bool from_syllable(RuleBody& b) { return scan_right_from(b, Stream::syllable, g::syll_start); }
bool from_next_word(RuleBody& b) { return scan_right_from(b, Stream::word, g::word_end); }

void pending_from_peak(RuleBody& b, std::int32_t delta) { b.assign(g::t3_range_percent, b.read(kPeak) + delta); }

// Step 5 for "lsh": the nearer the next stressed word, the higher.
constexpr Label kLshPending = 40;
constexpr Label kPendingDone = 50;
constexpr ListRule kLshPendingRules[] = {
    {[](RuleBody& b) { return stressed_word(b); }, [](RuleBody& b) { pending_from_peak(b, 40); }},
    {[](RuleBody& b) { return passes(b) && stressed_word(b); }, [](RuleBody& b) { pending_from_peak(b, 35); }},
    {[](RuleBody& b) { return passes(b) && passes(b) && stressed_word(b); },
     [](RuleBody& b) { pending_from_peak(b, 30); }},
    {[](RuleBody& b) { return passes(b) && passes(b) && passes(b) && stressed_word(b); },
     [](RuleBody& b) { pending_from_peak(b, 25); }},
};
constexpr auto kLshPendingList = rule_list(kLshPending, kLshPendingRules, kPendingDone, kPendingDone + 1,
                                           from_next_word);

// Step 5, the phrase's first "lhs" peak before an unstressed word: lower
// the further the next stressed syllable.
constexpr Label kFirstPending = 44;
constexpr ListRule kFirstPendingRules[] = {
    {[](RuleBody& b) { return syllable_is(b, 1) && syllable_is(b, 1); },
     [](RuleBody& b) { pending_from_peak(b, -50); }},
    {[](RuleBody& b) { return syllable_is(b, 1) && syllable_is(b, -1) && syllable_is(b, 1); },
     [](RuleBody& b) { pending_from_peak(b, -62); }},
    {[](RuleBody& b) { return syllable_is(b, 1) && syllable_is(b, -1) && syllable_is(b, -1) && syllable_is(b, 1); },
     [](RuleBody& b) { pending_from_peak(b, -75); }},
    {[](RuleBody& b) {
         return syllable_is(b, 1) && syllable_is(b, -1) && syllable_is(b, -1) && syllable_is(b, -1) &&
                syllable_is(b, 1);
     },
     [](RuleBody& b) { pending_from_peak(b, -88); }},
};
constexpr auto kFirstPendingList = rule_list(kFirstPending, kFirstPendingRules, kPendingDone, kPendingDone + 2,
                                             from_syllable);

// Step 5, a later peak: a little lower after an unstressed stretch that
// ends in the next stress.
constexpr Label kLaterPending = 60;
constexpr ListRule kLaterPendingRules[] = {
    {[](RuleBody& b) { return syllable_is(b, 1) && syllable_is(b, 0) && syllable_is(b, 1); },
     [](RuleBody& b) { pending_from_peak(b, -50); }},
    {[](RuleBody& b) { return syllable_is(b, 1) && syllable_is(b, 0) && syllable_is(b, 0) && syllable_is(b, 1); },
     [](RuleBody& b) { pending_from_peak(b, -40); }},
    {[](RuleBody& b) {
         return syllable_is(b, 1) && syllable_is(b, 0) && syllable_is(b, 0) && syllable_is(b, 0) && syllable_is(b, 1);
     },
     [](RuleBody& b) { pending_from_peak(b, -30); }},
};
constexpr auto kLaterPendingList = rule_list(kLaterPending, kLaterPendingRules, kPendingDone, kPendingDone + 3,
                                             from_syllable);

// The raise of a strongly stressed word (`strong`: the phrase's first
// peak adds 50, a later one 60); false when the word has no strong stress.
bool raised_for_stress(RuleBody& b, std::int32_t strong) {
    if (b.test_var_eq(g::word_stress_level, 2) == 0 && b.test_var_eq(g::word_is_phrase_final, 0) == 0) {
        add_to(b, kPeak, strong);
    } else if (b.test_var_gt(g::word_stress_level, 2) == 0) {
        add_to(b, kPeak, 80);
    } else {
        return false;
    }
    b.move_i(g::phrase_peak_flag, 1);
    return true;
}

std::int32_t por_peak_steps(RuleBody& b) {
    constexpr Label kFirstPeak = 2;
    constexpr Label kClitics = 3;
    constexpr Label kFirstMore = 4;
    constexpr Label kCommaPhrase = 5;
    constexpr Label kRaiseFirst = 6;
    constexpr Label kLaterPeak = 7;
    constexpr Label kKindStep = 8;
    constexpr Label kStartPoint = 9;
    constexpr Label kPending = 10;
    constexpr Label kNextAccent = 11;
    constexpr Label kNextSyll = 12;
    constexpr Label kNoNearAccent = 13;
    constexpr Label kLastSteps = 14;
    b.bind(kKind, 1);
    b.numeric_local(kPeak);
    b.numeric_local(kStart);
    b.numeric_local(kStartTime);
    b.numeric_local(kPeakTime);
    b.pointer_local(kSaved);
    // The intonation walks cross word boundaries, for both fences.
    b.fence(0, kc::intonation_fence);
    b.fence(0, kc::intonation_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kLshPendingList, kFirstPendingList, kLaterPendingList)) continue;
        switch (step) {
            case 1:  // Start values; the pending point is always replaced.
                b.move_i(kStart, 0);
                b.move_i(kStartTime, 0);
                b.move_i(kPeakTime, 0);
                b.move_i(g::t3_time_percent, 0);
                b.move_i(kPeak, 130);
                b.move_i(g::t3_range_percent, 160);
                step = b.test_var_eq(g::phrase_first_peak, 1) == 0 ? kFirstPeak : kLaterPeak;
                break;
            case kFirstPeak:  // The phrase's first peak is not raised on a later
                              // word of a comma phrase that more words follow:
                              // the current word, its clitics, one more word.
                b.starttest(kRaiseFirst);
                step = scan_right_from(b, Stream::word, g::word_start) && passes(b) ? kClitics : b.backtrack();
                break;
            case kClitics:
                b.bspush_ca_scan(kFirstMore);
                step = field_below(b, Stream::word, kStressLevel, 0) && passes(b) ? kClitics : b.backtrack();
                break;
            case kFirstMore:
                // judgement: por_peak its two lists are the intonation's word
                // boundary and syllable sync (1316, 1312): the same strings, shared
                // judgement: por_peak the word edge after a word is always there,
                // and a retry from a later sync of its gap meets the same phrase
                // test, so the way back test_synch leaves is dropped
                step = passes(b) && boundary_at_scan(b, kc::boundary_set) ? kCommaPhrase : b.backtrack();
                break;
            case kCommaPhrase:
                step = same_value(b, g::phrase_kind, g::phrase_kind_comma) &&
                               different_places(b, g::word_start, g::phrase_start)
                           ? kKindStep
                           : b.backtrack();
                break;
            case kRaiseFirst:  // Otherwise the first peak rises: much for strong
                               // stress, a little else.
                if (!raised_for_stress(b, 50)) add_to(b, kPeak, 10);
                step = kKindStep;
                break;
            case kLaterPeak:  // A later peak rises for strong stress; after a
                              // strong peak an ordinary one falls well below it.
                if (!raised_for_stress(b, 60) && b.test_var_eq(g::phrase_peak_flag, 1) == 0) add_to(b, kPeak, -70);
                step = kKindStep;
                break;
            case kKindStep:  // lhs peaks higher, lsh lower.
                if (b.test_var_eq(kKind, 1) == 0) add_to(b, kPeak, 40);
                if (b.test_var_eq(kKind, 2) == 0) add_to(b, kPeak, -20);
                step = kStartPoint;
                break;
            case kStartPoint:  // The start point: above the peak after an lsh
                               // word, half the fall after a stress clash, else
                               // a whole range below it.
                b.assign(kStart, b.read(kPeak) - 100);
                if (b.test_var_ne(g::phrase_first_peak, 1) == 0 && b.test_var_eq(kKind, 2) == 0) {
                    step = kPending;
                    break;
                }
                if (scan_left_from(b, Stream::word, g::word_start) && unit_has(b, Stream::word, kAccValu, kAccentLsh) &&
                    passes(b)) {
                    b.assign(kStart, b.read(kPeak) + 10);
                } else if (scan_left_from(b, Stream::word, g::word_start) && stressed_word(b) &&
                           scan_left_from(b, Stream::syllable, g::syll_start)) {
                    // Only the syllable just before the current one: a retry from
                    // a later sync of the same gap meets the same syllables.
                    keep_scan_place(b, kStartPoint, kSaved);
                    if (syllable_is(b, 1) && scan_right_from(b, Stream::syllable, kSaved) && syllable_is(b, 1)) {
                        b.assign(kStart, b.read(kPeak) - 50);
                    }
                }
                step = kPending;
                break;
            case kPending:  // The pending third point.
                if (b.test_var_eq(kKind, 2) == 0) {
                    step = kLshPending;
                    break;
                }
                // The next word stressed, and its stress one or two syllables
                // after the current one: a quarter of the range below the peak.
                b.starttest(kNoNearAccent);
                step = from_next_word(b) && stressed_word(b) && from_syllable(b) && syllable_is(b, 1) &&
                               boundary_at_scan(b, kc::syllable_sync)
                           ? kNextAccent
                           : b.backtrack();
                break;
            case kNextAccent:
                b.bspush_ca_scan(kNextSyll);
                if (!syllable_is(b, 1)) {
                    step = b.backtrack();
                    break;
                }
                pending_from_peak(b, -25);
                step = kLastSteps;
                break;
            case kNextSyll:
                if (!passes(b) || !syllable_is(b, 1)) {
                    step = b.backtrack();
                    break;
                }
                pending_from_peak(b, -25);
                step = kLastSteps;
                break;
            case kNoNearAccent:
                if (b.test_var_ne(g::phrase_first_peak, 1) == 0) {
                    // A later peak: a little below it when the word is unstressed.
                    if (scan_right_from(b, Stream::word, g::word_start) && field_is(b, Stream::word, kStressLevel, 0) &&
                        passes(b)) {
                        pending_from_peak(b, -10);
                        step = kLastSteps;
                    } else {
                        step = kLaterPending;
                    }
                } else if (b.test_var_eq(kKind, 1) == 0 && from_next_word(b) &&
                           field_below(b, Stream::word, kStressLevel, 1) && passes(b)) {
                    step = kFirstPending;
                } else {
                    pending_from_peak(b, -10);
                    step = kLastSteps;
                }
                break;
            case kPendingDone + 1:  // lsh, no stressed word near: a little above.
                pending_from_peak(b, 10);
                step = kLastSteps;
                break;
            case kPendingDone + 2:  // The first lhs peak, no stress near: a range below.
                pending_from_peak(b, -100);
                step = kLastSteps;
                break;
            case kPendingDone + 3:
                pending_from_peak(b, -20);
                step = kLastSteps;
                break;
            case kPendingDone:
                step = kLastSteps;
                break;
            case kLastSteps:
                b.move_i(g::phrase_first_peak, 0);
                // Between two stressed words the start point lies halfway up.
                // Only the word just before: a retry from a later sync of the
                // same gap meets the same words.
                if (scan_left_from(b, Stream::word, g::word_start)) {
                    keep_scan_place(b, kLastSteps, kSaved);
                    if (stressed_word(b) && scan_right_from(b, Stream::word, kSaved) && stressed_word(b)) {
                        b.assign(kStart, (b.read(kStart) + b.read(kPeak)) / 2);
                    }
                }
                // An exclamation leaves the third point higher.
                if (same_value(b, g::phrase_kind, g::phrase_kind_exclamation)) add_to(b, g::t3_range_percent, 40);
                // lsh opening its phrase peaks low.
                if (b.test_var_eq(kKind, 2) == 0 && same_place(b, g::word_start, g::phrase_start)) {
                    add_to(b, kPeak, -60);
                }
                // A low accent next lowers the third point well below the peak.
                if (b.test_var_ne(kKind, 2) == 0 && from_next_word(b) &&
                    unit_has(b, Stream::word, kAccValu, kAccentL) && passes(b)) {
                    add_to(b, g::t3_range_percent, -90);
                }
                b.call<"insert_f0">(g::t1_ptr, kStartTime, kStart);
                b.call<"insert_f0">(g::t2_ptr, kPeakTime, kPeak);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_peak", kPeakFrame), &por_peak_steps>)

}  // namespace lorvana
