// Rule module f61_25, the fricative durations. Each fricative's length in
// ms comes from the first row of its decision list that holds: its
// neighbours, its stress, where its syllable stands in the word and the
// boundaries at its edges. f, s and S last 20 ms longer before a pause.
// Fricatives have no burst.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace durations;
using namespace phone_tests;
using namespace rule_lists;
using scan_steps::scan_right_from;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kDiaphGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kGhostC = value_of(Stream::phone, "diaph_ghost", "+C");

constexpr auto kNoFrame = kNoLocals;
constexpr auto kPatternFrame = frame(kPointer);  // Q, where a two-sided pattern starts
constexpr Local kQ = kPatternFrame[0];

// The syllable comes after the word's most stressed one.
bool after_word_stress(RuleBody& b) {
    b.npush_v(global::inton_pos_2);
    b.npush_v(global::durations::stress_position);
    return b.if_testgt() == 0;
}

// Before a pause the fricative lasts 20 ms longer.
enum : Label { kPause = 90, kDone = 91 };
Label pause_step(RuleBody& b) {
    b.starttest(kDone);
    if (!scan_after(b) || !named_by(b, constant::durations::pause_phone)) return b.backtrack();
    b.move_f(global::durations::cons_dur,
             fixed_point::to_cell(std::int64_t{b.read_fixed(global::durations::cons_dur)} + 200000));
    return kDone;
}

// The f's rows after the word end, at kFRows onward: the first that holds
// gives the length; a stressed f before a stressed phone, or at the end,
// gets 110.
constexpr Label kFRows = 3;
constexpr Label kFStressed = kFRows + 4;
constexpr ListRule kFRules[] = {
    // An obstruent, nasal or rhotic after it: 70.
    {[](RuleBody& b) { return scan_after(b) && is_obstruent(b); }, &set_cons_dur_to<70>},
    // ... or before it: 70.
    {[](RuleBody& b) { return scan_before(b) && is_obstruent(b); }, &set_cons_dur_to<70>},
    // An f without primary stress: 80.
    {[](RuleBody& b) { return scan_self(b) && stress_not_primary(b) && passes(b); }, &set_cons_dur_to<80>},
    // A phone without primary stress after it: 80.
    {[](RuleBody& b) { return scan_after(b) && stress_not_primary(b) && passes(b); }, &set_cons_dur_to<80>},
};
constexpr RuleList kFList = rule_list(kFRows, kFRules, kPause, kFStressed, nullptr);

std::int32_t por_ph_f_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kFList)) continue;
        switch (step) {
            case 1:  // The f ends a word: 35.
                b.starttest(kFRows);
                step = !scan_after(b) || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 35);
                step = kPause;
                break;
            case kFStressed:  // A stressed f before a stressed phone, or at the end: 110.
                set_cons_dur(b, 110);
                step = kPause;
                break;
            case kPause:
                step = pause_step(b);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_v_dur_steps(RuleBody& b) {
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // 90 unless a row says otherwise. The v ends a word: 15.
                set_cons_dur(b, 90);
                b.starttest(3);
                step = !scan_after(b) || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 15);
                step = kDone;
                break;
            case 3:  // After the word's most stressed syllable: 70.
                if (after_word_stress(b)) {
                    set_cons_dur(b, 70);
                    step = kDone;
                    break;
                }
                step = 4;
                break;
            case 4:  // A word begins at the v, after a vowel: 100.
                b.starttest(6);
                step = !scan_before(b) || b.test_synch(5, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 5;
                break;
            case 5:
                if (!has_and_passes(b, kClass, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 100);
                step = kDone;
                break;
            case 6:  // A stressed phone before an unstressed or secondary v: 80.
                b.starttest(kDone);
                step = !scan_before(b) ? b.backtrack() : 7;
                break;
            case 7:
                b.savescptr(7, kQ);
                if (b.npush_fld(Stream::phone, kStress) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_i(0);
                if (b.if_testneq() != 0 || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (!scan_right_from(b, Stream::phone, kQ) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 80);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_sS_dur_steps(RuleBody& b) {
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // After a phone marked +C: 75.
                b.starttest(2);
                if (!scan_before(b) || !has(b, kDiaphGhost, kGhostC)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 75);
                step = kPause;
                break;
            case 2:  // Ending a syllable after the word's most stressed one: 65.
                b.starttest(4);
                if (!after_word_stress(b) || !scan_after(b) ||
                    b.test_synch(3, 1, constant::durations::boundary_streams_c) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 3;
                break;
            case 3:
                set_cons_dur(b, 65);
                step = kPause;
                break;
            case 4:  // Ending any other syllable: 75.
                b.starttest(6);
                step = !scan_after(b) || b.test_synch(5, 1, constant::durations::boundary_streams_c) != 0
                           ? b.backtrack()
                           : 5;
                break;
            case 5:
                set_cons_dur(b, 75);
                step = kPause;
                break;
            case 6:  // An obstruent, nasal or rhotic after it: 90.
                b.starttest(8);
                if (!scan_after(b) || !is_obstruent(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 90);
                step = kPause;
                break;
            case 8:  // ... or before it: 90.
                b.starttest(10);
                if (!scan_before(b) || !is_obstruent(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 90);
                step = kPause;
                break;
            case 10:  // Neither neighbour has primary stress: 90. The pattern
                      // starts left of the fricative's end.
                b.starttest(12);
                step = !scan_before_point(b) ? b.backtrack() : 11;
                break;
            case 11:
                b.savescptr(11, kQ);
                if (!passes(b) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (!scan_right_from(b, Stream::phone, kQ) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 90);
                step = kPause;
                break;
            case 12:  // The phone after it has no primary stress: 120.
                b.starttest(13);
                if (!scan_after(b) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 120);
                step = kPause;
                break;
            case 13:  // An unstressed phone before it and a pause after: 100.
                b.starttest(15);
                step = !scan_before(b) ? b.backtrack() : 14;
                break;
            case 14:
                b.savescptr(14, kQ);
                if (!stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (!scan_right_from(b, Stream::phone, kQ) || !passes(b) ||
                    !named_by(b, constant::durations::pause_phone)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 100);
                step = kPause;
                break;
            case 15:  // Between two stressed phones, or at the end: 160.
                set_cons_dur(b, 160);
                step = kPause;
                break;
            case kPause:
                step = pause_step(b);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_z_dur_steps(RuleBody& b) {
    b.no_fence();
    set_cons_dur(b, 75);  // a z lasts 75 wherever it stands
    return b.succeed();
}

std::int32_t por_ph_Z_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The Z ends a word: 25.
                b.starttest(3);
                step = !scan_after(b) || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 25);
                step = kDone;
                break;
            case 3:  // Ending a syllable after the word's most stressed one: 55.
                b.starttest(5);
                if (!after_word_stress(b) || !scan_after(b) ||
                    b.test_synch(4, 1, constant::durations::boundary_streams_c) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 4;
                break;
            case 4:
                set_cons_dur(b, 55);
                step = kDone;
                break;
            case 5:  // Ending another syllable, or else after a d: 75.
                b.starttest(8);
                b.bspush_ca(7);
                step = !scan_after(b) || b.test_synch(6, 1, constant::durations::boundary_streams_c) != 0
                           ? b.backtrack()
                           : 6;
                break;
            case 6:
                set_cons_dur(b, 75);
                step = kDone;
                break;
            case 7:
                if (!scan_before(b) || !named_by(b, constant::durations::cons_row_d)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 75);
                step = kDone;
                break;
            case 8:
                set_cons_dur(b, 85);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_f_dur", kNoFrame), &por_ph_f_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_v_dur", kPatternFrame), &por_ph_v_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_sS_dur", kPatternFrame), &por_ph_sS_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_z_dur", kNoFrame), &por_ph_z_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_Z_dur", kNoFrame), &por_ph_Z_dur_steps>)

}  // namespace lorvana
