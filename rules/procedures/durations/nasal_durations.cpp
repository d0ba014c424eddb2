// Rule module f61_25, the nasal consonant durations. m and n take their
// length from where they stand: at a word's end, at a phrase's start,
// before a consonant, after another nasal, or by their stress. N is long
// except at a word's end. Nasals have no burst.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace durations;
using namespace phone_tests;
using scan_steps::scan_right_from;

constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");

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
                step = !scan_after(b) || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 25);
                step = kDone;
                break;
            case 3:  // It begins an intonation phrase: 50.
                b.starttest(4);
                if (!scan_steps::scan_left_from(b, Stream::inton_phr, global::durations::trans_phone_start)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                step = kDone;
                break;
            case 4:  // A consonant after it inside the word.
                b.starttest(8);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(5);
                step = b.test_synch(5, 1, constant::durations::boundary_streams_b) == 0 ? b.backtrack(1)
                                                                                           : b.backtrack();
                break;
            case 5:
                b.bspop_boa();
                step = !has(b, kClass, kCon) ? b.backtrack() : 6;
                break;
            case 6:  // Taken: a voiced stop makes it 70, any other consonant 50.
                b.starttest(7);
                if (!scan_after(b) || !has(b, kManner, kStop) || !has(b, kVoicing, kVoiced)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 70);
                step = kDone;
                break;
            case 7:
                set_cons_dur(b, 50);
                step = kDone;
                break;
            case 8:  // After another nasal inside the word.
                b.starttest(12);
                if (!scan_before(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(9);
                step = b.test_synch(9, 1, constant::durations::boundary_streams_b) == 0 ? b.backtrack(1)
                                                                                           : b.backtrack();
                break;
            case 9:
                b.bspop_boa();
                step = !has(b, kManner, kNasal) ? b.backtrack() : 10;
                break;
            case 10:  // Taken: 40 before a phone without primary stress, else 45.
                b.starttest(11);
                if (!scan_after(b) || !stress_not_primary(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 40);
                step = kDone;
                break;
            case 11:
                set_cons_dur(b, 45);
                step = kDone;
                break;
            case 12:  // A nasal without primary stress.
                b.starttest(17);
                step = !scan_self(b) || !stress_not_primary(b) || !passes(b) ? b.backtrack() : 13;
                break;
            case 13:  // Taken: an m after a sonorant or r is 40, else 45.
                b.starttest(16);
                step = !scan_before(b) ? b.backtrack() : 14;
                break;
            case 14:
                b.savescptr(14, kQ);
                b.bspush_ca_scan(15);
                if (!has_and_passes(b, kSonority, kSon)) {
                    step = b.backtrack();
                    break;
                }
                step = 18;
                break;
            case 15:
                step = !named_by(b, constant::durations::cons_row_tap) ? b.backtrack() : 18;
                break;
            case 18:
                if (!scan_right_from(b, Stream::phone, kQ) || !named_by(b, constant::durations::cons_row_m)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 40);
                step = kDone;
                break;
            case 16:
                set_cons_dur(b, 45);
                step = kDone;
                break;
            case 17:  // A stressed nasal: 60.
                set_cons_dur(b, 60);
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
                step = !scan_after(b) || b.test_synch(2, 1, constant::durations::boundary_streams_b) != 0
                           ? b.backtrack()
                           : 2;
                break;
            case 2:
                set_cons_dur(b, 25);
                return b.succeed();
            case 3:
                set_cons_dur(b, 90);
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
