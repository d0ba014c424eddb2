// Rule module f61_25, the liquid durations: l, ly, the tap r and the strong
// R. A liquid ending a word is short; otherwise stress and the neighbours
// decide, and a tap before a pause is long. Liquids have no burst.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace durations;
using namespace phone_tests;

// Steps shared by l, ly and R: the liquid ends a word (step 1, holding at
// step 2), else the procedure goes on at `otherwise`.
Label word_end_row(RuleBody& b, Label otherwise) {
    b.starttest(otherwise);
    return !scan_after(b) || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0 ? b.backtrack() : 2;
}

std::int32_t por_ph_l_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Ending a word: 15.
                step = word_end_row(b, 3);
                break;
            case 2:
                set_cons_dur(b, 15);
                return b.succeed();
            case 3:  // Without primary stress: 30; stressed: 50.
                b.starttest(4);
                if (!scan_self(b) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 30);
                return b.succeed();
            case 4:
                set_cons_dur(b, 50);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_ly_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Ending a word: 15; else 75.
                step = word_end_row(b, 3);
                break;
            case 2:
                set_cons_dur(b, 15);
                return b.succeed();
            case 3:
                set_cons_dur(b, 75);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_R_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // 80 unless a row says otherwise. Ending a word: 15.
                set_cons_dur(b, 80);
                step = word_end_row(b, 3);
                break;
            case 2:
                set_cons_dur(b, 15);
                return b.succeed();
            case 3:  // Without primary stress: 50.
                b.starttest(4);
                if (!scan_self(b) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case 4:  // After an obstruent, nasal or rhotic: 70.
                b.starttest(6);
                if (!scan_before(b) || !is_obstruent(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 70);
                return b.succeed();
            case 6:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_r_dur_steps(RuleBody& b) {
    constexpr Label kDone = 20;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a pause: 80.
                b.starttest(2);
                if (!scan_after(b) || !named_by(b, constant::durations::r_context_pause)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 80);
                step = kDone;
                break;
            case 2:  // After a voiceless stop that begins a word: 40.
                b.starttest(5);
                // judgement: por_ph_r_dur negated elements are plain reads (phone_tests.h)
                step = !scan_before(b) || !has(b, kManner, kStop) || has(b, kVoicing, kVoiced) ? b.backtrack() : 3;
                break;
            case 3:
                step = !passes(b) || b.test_synch(4, 1, constant::durations::boundary_streams_b) != 0 ? b.backtrack()
                                                                                                      : 4;
                break;
            case 4:
                set_cons_dur(b, 40);
                step = kDone;
                break;
            case 5:  // After a voiceless consonant, or else before an l: 30.
                b.starttest(8);
                b.bspush_ca(7);
                if (!scan_before(b) || !has(b, kClass, kCon) || has(b, kVoicing, kVoiced)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 30);
                step = kDone;
                break;
            case 7:
                if (!scan_after(b) || !named_by(b, constant::durations::cons_row_l)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 30);
                step = kDone;
                break;
            case 8:  // After, or else before, an obstruent, nasal or rhotic: 40.
                b.starttest(11);
                b.bspush_ca(10);
                step = !scan_before(b) || !is_obstruent(b) ? b.backtrack() : 9;
                break;
            case 9:
                set_cons_dur(b, 40);
                step = kDone;
                break;
            case 10:
                step = !scan_after(b) || !is_obstruent(b) ? b.backtrack() : 9;
                break;
            case 11:  // Between vowels, or alone: 23.
                set_cons_dur(b, 23);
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

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_l_dur", kNoLocals), &por_ph_l_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_ly_dur", kNoLocals), &por_ph_ly_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_r_dur", kNoLocals), &por_ph_r_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_R_dur", kNoLocals), &por_ph_R_dur_steps>)

}  // namespace lorvana
