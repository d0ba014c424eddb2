// Rule module f61_25, the liquid durations: l, ly, the tap r and the strong
// R. A liquid ending a word is short; otherwise stress and the neighbours
// decide, and a tap before a pause is long. Liquids have no burst.
#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using durations::to_cell;

constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kCon = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kSon = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kStress = field_of(Stream::phone, "stress");

// Durations are fixed-point ms; a whole or tenth ms given as tenths.
void set_cons_dur(RuleBody& b, std::int64_t tenths) { b.move_f(global::durations::cons_dur, to_cell(tenths * 1000)); }

// A fresh phone scan: rightward from after the consonant, leftward from
// before it, or rightward over the consonant itself. 0 when it starts.
std::int32_t scan_after(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_point);
    return b.setscan_r(Stream::phone);
}
std::int32_t scan_before(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_phone_start);
    return b.setscan_l(Stream::phone);
}
std::int32_t scan_self(RuleBody& b) {
    b.lpta_loadp(global::durations::trans_phone_start);
    return b.setscan_r(Stream::phone);
}

// The phone at the scan has a stress other than primary, and is stepped
// over. No phone: the condition does not hold.
std::int32_t stress_not_primary(RuleBody& b) {
    if (b.npush_fld(Stream::phone, kStress) != 0) return 1;
    b.npush_i(1);
    return b.if_testneq() != 0 || b.advance_tok() != 0 ? 1 : 0;
}

// The negative half of "a consonant whose FIELD is not VALUE": when the
// phone at the scan has it, the whole row fails (cut over the block); else
// the block's alternative resumes at `otherwise`, which closes the block.
Label unless_phone_is(RuleBody& b, Label otherwise, std::uint8_t f, std::uint8_t v) {
    b.bspush_ca_scan_boa(otherwise);
    return b.testFldeq(Stream::phone, f, v) == 0 ? b.backtrack(1) : b.backtrack();
}
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");

// Steps shared by l, ly and R: the liquid ends a word (step 1, holding at
// step 2), else the procedure goes on at `otherwise`.
Label word_end_row(RuleBody& b, Label otherwise) {
    b.starttest(otherwise);
    return scan_after(b) != 0 || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0 ? b.backtrack()
                                                                                                    : 2;
}

std::int32_t por_ph_l_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Ending a word: 15.
                step = word_end_row(b, 3);
                break;
            case 2:
                set_cons_dur(b, 150);
                return b.succeed();
            case 3:  // Without primary stress: 30; stressed: 50.
                b.starttest(4);
                if (scan_self(b) != 0 || stress_not_primary(b) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 300);
                return b.succeed();
            case 4:
                set_cons_dur(b, 500);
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
                set_cons_dur(b, 150);
                return b.succeed();
            case 3:
                set_cons_dur(b, 750);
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
                set_cons_dur(b, 800);
                step = word_end_row(b, 3);
                break;
            case 2:
                set_cons_dur(b, 150);
                return b.succeed();
            case 3:  // Without primary stress: 50.
                b.starttest(4);
                if (scan_self(b) != 0 || stress_not_primary(b) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 500);
                return b.succeed();
            case 4:  // After an obstruent, nasal or rhotic: 70.
                b.starttest(6);
                step = scan_before(b) != 0 || b.testFldeq(Stream::phone, kClass, kCon) != 0
                           ? b.backtrack()
                           : unless_phone_is(b, 5, kSonority, kSon);
                break;
            case 5:
                b.bspop_boa();
                set_cons_dur(b, 700);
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
                if (scan_after(b) != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::durations::r_context_pause) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 800);
                step = kDone;
                break;
            case 2:  // After a voiceless stop that begins a word: 40.
                b.starttest(5);
                step = scan_before(b) != 0 || b.testFldeq(Stream::phone, kManner, kStop) != 0
                           ? b.backtrack()
                           : unless_phone_is(b, 3, kVoicing, kVoiced);
                break;
            case 3:
                b.bspop_boa();
                step = b.advance_tok() != 0 || b.test_synch(4, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 4;
                break;
            case 4:
                set_cons_dur(b, 400);
                step = kDone;
                break;
            case 5:  // After a voiceless consonant, or else before an l: 30.
                b.starttest(8);
                b.bspush_ca(7);
                step = scan_before(b) != 0 || b.testFldeq(Stream::phone, kClass, kCon) != 0
                           ? b.backtrack()
                           : unless_phone_is(b, 6, kVoicing, kVoiced);
                break;
            case 6:
                b.bspop_boa();
                set_cons_dur(b, 300);
                step = kDone;
                break;
            case 7:
                if (scan_after(b) != 0 || b.test_string_s(Stream::phone, 1, constant::durations::cons_row_l) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 300);
                step = kDone;
                break;
            case 8:  // After, or else before, an obstruent, nasal or rhotic: 40.
                b.starttest(11);
                b.bspush_ca(10);
                step = scan_before(b) != 0 || b.testFldeq(Stream::phone, kClass, kCon) != 0
                           ? b.backtrack()
                           : unless_phone_is(b, 9, kSonority, kSon);
                break;
            case 9:
            case 12:
                b.bspop_boa();
                set_cons_dur(b, 400);
                step = kDone;
                break;
            case 10:
                step = scan_after(b) != 0 || b.testFldeq(Stream::phone, kClass, kCon) != 0
                           ? b.backtrack()
                           : unless_phone_is(b, 12, kSonority, kSon);
                break;
            case 11:  // Between vowels, or alone: 23.
                set_cons_dur(b, 230);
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
