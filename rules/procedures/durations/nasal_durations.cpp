// Rule module f61_25, the nasal consonant durations. m and n take their
// length from where they stand: at a word's end, at a phrase's start,
// before a consonant, after another nasal, or by their stress. N is long
// except at a word's end. Nasals have no burst.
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

// The phone at the scan has this value, and is stepped over. 0 when it holds.
std::int32_t phone_is(RuleBody& b, std::uint8_t f, std::uint8_t v) {
    return b.testFldeq(Stream::phone, f, v) != 0 || b.advance_tok() != 0 ? 1 : 0;
}

// The phone at the scan has a stress other than primary, and is stepped
// over. No phone: the condition does not hold.
std::int32_t stress_not_primary(RuleBody& b) {
    if (b.npush_fld(Stream::phone, kStress) != 0) return 1;
    b.npush_i(1);
    return b.if_testneq() != 0 || b.advance_tok() != 0 ? 1 : 0;
}

constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");

constexpr auto kNasalFrame = frame(kPointer);  // Q, where the pattern of case 5 starts
constexpr Local kQ = kNasalFrame[0];

std::int32_t por_nasal_dur_steps(RuleBody& b) {
    constexpr Label kDone = 20;
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The nasal ends a word: 25.
                b.starttest(3);
                step = scan_after(b) != 0 || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 250);
                step = kDone;
                break;
            case 3:  // It begins an intonation phrase: 50.
                b.starttest(4);
                b.lpta_loadp(global::durations::trans_phone_start);
                if (b.setscan_l(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 500);
                step = kDone;
                break;
            case 4:  // A consonant after it inside the word.
                b.starttest(8);
                if (scan_after(b) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(5);
                step = b.test_synch(5, 1, constant::durations::boundary_streams_b) == 0 ? b.backtrack(1)
                                                                                           : b.backtrack();
                break;
            case 5:
                b.bspop_boa();
                step = b.testFldeq(Stream::phone, kClass, kCon) != 0 ? b.backtrack() : 6;
                break;
            case 6:  // Taken: a voiced stop makes it 70, any other consonant 50.
                b.starttest(7);
                if (scan_after(b) != 0 || b.testFldeq(Stream::phone, kManner, kStop) != 0 ||
                    b.testFldeq(Stream::phone, kVoicing, kVoiced) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 700);
                step = kDone;
                break;
            case 7:
                set_cons_dur(b, 500);
                step = kDone;
                break;
            case 8:  // After another nasal inside the word.
                b.starttest(12);
                if (scan_before(b) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(9);
                step = b.test_synch(9, 1, constant::durations::boundary_streams_b) == 0 ? b.backtrack(1)
                                                                                           : b.backtrack();
                break;
            case 9:
                b.bspop_boa();
                step = b.testFldeq(Stream::phone, kManner, kNasal) != 0 ? b.backtrack() : 10;
                break;
            case 10:  // Taken: 40 before a phone without primary stress, else 45.
                b.starttest(11);
                if (scan_after(b) != 0 || stress_not_primary(b) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 400);
                step = kDone;
                break;
            case 11:
                set_cons_dur(b, 450);
                step = kDone;
                break;
            case 12:  // A nasal without primary stress.
                b.starttest(17);
                step = scan_self(b) != 0 || stress_not_primary(b) != 0 ? b.backtrack() : 13;
                break;
            case 13:  // Taken: an m after a sonorant or r is 40, else 45.
                b.starttest(16);
                step = scan_before(b) != 0 ? b.backtrack() : 14;
                break;
            case 14:
                b.savescptr(14, kQ);
                b.bspush_ca_scan(15);
                if (phone_is(b, kSonority, kSon) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 18;
                break;
            case 15:
                step = b.test_string_s(Stream::phone, 1, constant::durations::cons_row_tap) != 0 ? b.backtrack() : 18;
                break;
            case 18:
                b.lpta_loadp(kQ);
                if (b.setscan_r(Stream::phone) != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::durations::cons_row_m) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 400);
                step = kDone;
                break;
            case 16:
                set_cons_dur(b, 450);
                step = kDone;
                break;
            case 17:  // A stressed nasal: 60.
                set_cons_dur(b, 600);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t por_ph_N_dur_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Ending a word: 25; else 90.
                b.starttest(3);
                step = scan_after(b) != 0 || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 250);
                return b.succeed();
            case 3:
                set_cons_dur(b, 900);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_nasal_dur", kNasalFrame), &por_nasal_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_N_dur", kNoLocals), &por_ph_N_dur_steps>)

}  // namespace lorvana
