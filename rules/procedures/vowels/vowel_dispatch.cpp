// Rule module f61_29: the vowel dispatch. Every phone of a syllable nucleus
// comes here with its targets at their per-phone defaults; its name picks
// the one vowel or glide procedure that sets them, then come the
// corrections every nucleus phone shares (F4 beside the tap, the female
// voice, nasalisation and the tilt of i~ and u~), and the targets go to the
// track writers. A phone that no step names keeps its defaults and is
// written all the same.
#include <cstdint>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
namespace c = constant::vowels;
using namespace phone_tests;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::to_short;
using fixed_point::whole_of;
using phone_targets::call_row;
using phone_targets::current_phone;
using phone_targets::DispatchRow;
using phone_targets::phone_after;
using phone_targets::phone_before;
using voice_settings::female_voice;
using voice_settings::klatt_field;

constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");

// Tried in this order, the first that names the phone wins.
constexpr DispatchRow kRows[] = {
    {c::phone_i, &call_row<"por_ph_i">},
    {c::phone_e, &call_row<"por_ph_e">},
    {c::phone_open_e, &call_row<"por_ph_E">},
    {c::phone_a, &call_row<"por_ph_a">},
    {c::phone_o, &call_row<"por_ph_o">},
    {c::phone_open_o, &call_row<"por_ph_c">},
    {c::phone_u, &call_row<"por_ph_u">},
    {c::phone_i_nasal, &call_row<"por_ph_i_nas">},
    {c::phone_e_nasal, &call_row<"por_ph_e_nas">},
    {c::phone_a_nasal, &call_row<"por_ph_a_nas">},
    {c::phone_o_nasal, &call_row<"por_ph_o_nas">},
    {c::phone_u_nasal, &call_row<"por_ph_u_nas">},
    {c::phone_w, &call_row<"por_ph_w">},
    {c::phone_nasal_w, &call_row<"por_ph_W">},
    {c::phone_nasal_y, &call_row<"por_ph_Y">},
    {c::phone_y, &call_row<"por_ph_y">},
};
constexpr Label kRowCount = static_cast<Label>(sizeof(kRows) / sizeof(kRows[0]));

// ---- por_vals() -----------------------------------------------------------------

std::int32_t por_vals_steps(RuleBody& b) {
    // Steps 1 .. 16 try the named rows, 17 the nasal glide by its name
    // field; then the shared corrections and the hand-over.
    constexpr Label kGlideM = kRowCount + 1;
    constexpr Label kNoRow = kRowCount + 2;
    constexpr Label kShared = kRowCount + 3;
    constexpr Label kNasalise = kRowCount + 4;
    constexpr Label kNasalised = kRowCount + 5;
    constexpr Label kTilt = kRowCount + 6;
    b.fence(1, c::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
            case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: {
                // Does the current phone carry this row's name? Then its
                // procedure sets the targets, whatever it answers.
                const DispatchRow& row = kRows[step - 1];
                b.starttest(step + 1);
                if (!current_phone(b) || !named_by(b, row.phone)) {
                    step = b.backtrack();
                    break;
                }
                row.procedure(b);
                step = kShared;
                break;
            }
            case kGlideM:  // The nasal glide M, known by its name field.
                b.starttest(kNoRow);
                if (!current_phone(b) || !has_and_passes(b, kName, phone("M"))) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_ph_M">();
                step = kShared;
                break;
            case kNoRow:  // No procedure: the defaults stand.
                step = kShared;
                break;
            case kShared:  // F4 beside the tap; a female voice keeps its
                           // breathiness and a first bandwidth of 300 Hz
                           // at least.
                b.call<"por_coarticulation">();
                if (female_voice(b)) {
                    if (klatt_field(b, kBreathi) != 100) b.call<"modify_breathiness_for_femV">();
                    if (b.read(g::B1_target) <= 299) b.move_i(g::B1_target, 300);
                }
                step = kNasalise;
                break;
            case kNasalise:  // Before the palatal nasal the vowel is not
                             // nasalised here; anything else, or nothing,
                             // after it is.
                b.starttest(kNasalised);
                step = !phone_after(b) || !has_and_passes(b, kName, phone("N")) ? b.backtrack() : kTilt;
                break;
            case kNasalised:
                b.call<"nasalize_vow">();
                step = kTilt;
                break;
            case kTilt:
                b.call<"get_por_nas_tilt_amp">();
                b.call<"insert_acoustic_vals">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_coarticulation() ---------------------------------------------------------

// Is the phone before (or after) the vowel the tap?
bool tap_before(RuleBody& b) { return phone_before(b) && named_by(b, c::tap_r); }
bool tap_after(RuleBody& b) { return phone_after(b) && named_by(b, c::tap_r); }

// F4 on the side of the tap (`near`) comes down to 3000 Hz; the other end
// (`far`) follows: halfway when it had no target, capped at 3500 when it
// lies more than 500 Hz above.
void lower_f4_towards(RuleBody& b, Var near, Var far) {
    const std::int32_t n = b.read(near);
    const std::int32_t f = b.read(far);
    if (n > 3000) {
        if (f < 0) {
            b.assign(far, whole_of(fixed_mul(fixed_from_int(to_short(n + 3000)), 5000)));
            b.move_i(near, 3000);
            return;
        }
    } else if (n < 0) {
        if (f < 0) {
            b.move_i(near, 3000);
            b.move_i(far, 3000);
            return;
        }
    } else {
        return;
    }
    b.move_i(near, 3000);
    if (to_short(f - 3000) > 500) b.move_i(far, 3500);
}

std::int32_t por_coarticulation_steps(RuleBody& b) {
    constexpr Label kNext = 2;
    constexpr Label kDone = 3;
    b.fence(1, c::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The tap before the phone pulls its start down.
                b.starttest(kNext);
                if (!tap_before(b)) {
                    step = b.backtrack();
                    break;
                }
                lower_f4_towards(b, g::F4_start, g::F4_end);
                step = kNext;
                break;
            case kNext:  // The tap after it its end, from what the first
                         // rule left.
                b.starttest(kDone);
                if (!tap_after(b)) {
                    step = b.backtrack();
                    break;
                }
                lower_f4_towards(b, g::F4_end, g::F4_start);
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

LORVANA_RULE_BODY(BodyOf<body_shape("por_vals", kNoLocals), &por_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_coarticulation", kNoLocals), &por_coarticulation_steps>)

}  // namespace lorvana
