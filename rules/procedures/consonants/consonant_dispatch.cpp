// Rule module f61_26: the consonant dispatch. Every phone outside the
// acoustic nucleus of its syllable comes here with its targets at their
// defaults; the phone's name picks the one consonant procedure that
// overwrites them, the voice's extra tilt is taken out of the noise
// amplitudes, and the targets go to the track writers. A phone that no row
// names (a vowel, a pause, a velar L) keeps its defaults and is written all
// the same.
#include <cstdint>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using phone_targets::call_row;
using phone_targets::current_phone;
using phone_targets::DispatchRow;
using phone_tests::named_by;

// Tried in this order; each names another phone, so the order only
// decides how many comparisons a phone costs.
constexpr DispatchRow kRows[] = {
    {c::row_p, &call_row<"por_ph_p">},
    {c::row_t, &call_row<"por_ph_t">},
    {c::row_k, &call_row<"por_ph_k">},
    {c::row_b, &call_row<"por_ph_b">},
    {c::row_d, &call_row<"por_ph_d">},
    {c::row_g, &call_row<"por_ph_g">},
    {c::row_w, &call_row<"por_ph_w">},
    {c::row_y, &call_row<"por_ph_y">},
    {c::row_palatal_lateral, &call_row<"por_ph_pal_l">},
    {c::row_l, &call_row<"por_ph_l">},
    {c::row_tap, &call_row<"por_ph_r">},
    {c::row_strong_r, &call_row<"por_ph_R">},
    {c::row_f, &call_row<"por_ph_f">},
    {c::row_v, &call_row<"por_ph_v">},
    {c::row_s, &call_row<"por_ph_s">},
    {c::row_z, &call_row<"por_ph_z">},
    {c::row_postalveolar_s, &call_row<"por_ph_S">},
    {c::row_postalveolar_z, &call_row<"por_ph_Z">},
    {c::row_n, &call_row<"por_ph_n">},
    {c::row_m, &call_row<"por_ph_m">},
    {c::row_palatal_nasal, &call_row<"por_ph_N">},
};
constexpr Label kRowCount = static_cast<Label>(sizeof(kRows) / sizeof(kRows[0]));

// ---- por_con_vals() -------------------------------------------------------------

std::int32_t por_con_vals_steps(RuleBody& b) {
    // Steps 1 .. 21 try the rows; then the tilt and the hand-over.
    constexpr Label kNoRow = kRowCount + 1;
    constexpr Label kTilt = kRowCount + 2;
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            case 8: case 9: case 10: case 11: case 12: case 13: case 14:
            case 15: case 16: case 17: case 18: case 19: case 20: case 21: {
                // Does the current phone carry this row's name? If so its
                // procedure sets the targets (its answer does not matter);
                // if not, the next row.
                const DispatchRow& row = kRows[step - 1];
                b.starttest(step + 1);
                if (!current_phone(b) || !named_by(b, row.phone)) {
                    step = b.backtrack();
                    break;
                }
                row.procedure(b);
                step = kTilt;
                break;
            }
            case kNoRow:  // No consonant procedure: the defaults stand.
                step = kTilt;
                break;
            case kTilt:  // A voice with extra tilt has its frication and
                         // release aspiration rescaled, where there are any.
                if (b.read(g::voice_tilt) > 0 && (b.read(g::seg_af) > 0 || b.read(g::release_ah) > 0)) {
                    b.call<"adjust_AH_AF_for_TLv_w">();
                }
                b.call<"insert_acoustic_vals">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- do_por_voice_bar() ---------------------------------------------------------

std::int32_t do_por_voice_bar_steps(RuleBody& b) {
    b.fence(1, c::consonant_fence);
    // A voice bar: voiced, with a steep tilt.
    b.move_i(g::seg_tl, 35);
    b.move_i(g::seg_av, 45);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_con_vals", kNoLocals), &por_con_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("do_por_voice_bar", kNoLocals), &do_por_voice_bar_steps>)

}  // namespace lorvana
