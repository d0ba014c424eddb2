// Rule module f61_29: the vowel dispatch. Every phone of a syllable nucleus
// comes here with its targets at their per-phone defaults; its name picks
// the one vowel or glide procedure that sets them, then come the
// corrections every nucleus phone shares (F4 beside the tap, the female
// voice, nasalisation and the tilt of i~ and u~), and the targets go to the
// track writers. A phone that no step names keeps its defaults and is
// written all the same.
#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
namespace c = constant::vowels;
using durations::fixed_from_int;
using durations::fixed_mul;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kNasalGlide = value_of(Stream::phone, "name", "M");
constexpr std::uint8_t kPalatalNasal = value_of(Stream::phone, "name", "N");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");

constexpr std::int32_t kOneMs = 10000;

// A fixed value stored into a whole number, as the compiled arithmetic
// does: one ten-thousandth away from zero first, then truncated.
constexpr std::int32_t rule_int(std::int32_t x) { return x >= 0 ? (x + 1) / kOneMs : (x - 1) / kOneMs; }

// The target arithmetic is 16-bit.
constexpr std::int32_t short_of(std::int32_t x) { return static_cast<std::int16_t>(x); }

using RowCall = std::int32_t (*)(RuleBody&);

template <SymbolName Name>
std::int32_t call_row(RuleBody& b) {
    return b.call<Name>();
}

struct DispatchRow {
    Constant phone;  // the one phone the row selects
    RowCall procedure;
};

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
                b.lpta_loadp(g::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, row.phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                row.procedure(b);
                step = kShared;
                break;
            }
            case kGlideM:  // The nasal glide M, known by its name field.
                b.starttest(kNoRow);
                b.lpta_loadp(g::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kName, kNasalGlide) != 0 ||
                    b.advance_tok() != 0) {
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
                if (b.read(field(g::cur_klatt, kVocalTract)) == 1) {
                    if (b.read(field(g::cur_klatt, kBreathi)) != 100) b.call<"modify_breathiness_for_femV">();
                    if (b.read(g::B1_target) <= 299) b.move_i(g::B1_target, 300);
                }
                step = kNasalise;
                break;
            case kNasalise:  // Before the palatal nasal the vowel is not
                             // nasalised here; anything else, or nothing,
                             // after it is.
                b.starttest(kNasalised);
                b.lpta_loadp(g::phone_end_ptr);
                step = b.setscan_r(Stream::phone) != 0 ||
                               b.testFldeq(Stream::phone, kName, kPalatalNasal) != 0 || b.advance_tok() != 0
                           ? b.backtrack()
                           : kTilt;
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

// Is the phone that a scan from `from` meets first (leftward or
// rightward) the tap?
bool tap_beside(RuleBody& b, Var from, bool leftward) {
    b.lpta_loadp(from);
    const std::int32_t scan = leftward ? b.setscan_l(Stream::phone) : b.setscan_r(Stream::phone);
    return scan == 0 && b.test_string_s(Stream::phone, 1, c::tap_r) == 0;
}

// F4 on the side of the tap (`near`) comes down to 3000 Hz; the other end
// (`far`) follows: halfway when it had no target, capped at 3500 when it
// lies more than 500 Hz above.
void lower_f4_towards(RuleBody& b, Var near, Var far) {
    const std::int32_t n = b.read(near);
    const std::int32_t f = b.read(far);
    if (n > 3000) {
        if (f < 0) {
            b.assign(far, rule_int(fixed_mul(fixed_from_int(short_of(n + 3000)), 5000)));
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
    if (short_of(f - 3000) > 500) b.move_i(far, 3500);
}

std::int32_t por_coarticulation_steps(RuleBody& b) {
    constexpr Label kNext = 2;
    constexpr Label kDone = 3;
    b.fence(1, c::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The tap before the phone pulls its start down.
                b.starttest(kNext);
                if (!tap_beside(b, g::phone_start_ptr, true)) {
                    step = b.backtrack();
                    break;
                }
                lower_f4_towards(b, g::F4_start, g::F4_end);
                step = kNext;
                break;
            case kNext:  // The tap after it its end, from what the first
                         // rule left.
                b.starttest(kDone);
                if (!tap_beside(b, g::phone_end_ptr, false)) {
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
