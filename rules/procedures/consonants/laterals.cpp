// Rule module f61_26: the laterals ly (palatal) and l (alveolar). Neither
// takes a locus: each starts from fixed formants of its own and moves them
// by its neighbours, keeps a formant transition inside the segment and
// holds the upper formants flat at their mean, with a narrow B1, B3 and B4
// and a wide B2. The palatal one writes its own three-step voicing; the
// alveolar one before a high back vowel (a dark l) gets a steeper tilt.
//
// A side is decided by a chain of rows: the first row that holds sets its
// values and the rest is skipped. Every row is a test of its own, resumed
// at the next row when it fails.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/procedures/consonants/phone_tests.h"
#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace consonant_phones;
namespace gi = global::intonation;
namespace kc = constant::consonants;
using durations::fixed_from_int;
using durations::fixed_mul;

// ---- Tests of the phone at the scan (phone_tests.h has the shared ones) --------

bool is_front_or_palatal(RuleBody& b) { return has(b, kBackness, backness("front")) || has(b, kPlace, place("pal")); }
// Rounded high back: what darkens an l.
bool is_dark_context(RuleBody& b) { return is_back_high(b) || named(b, phone("w")) || named(b, phone("W")); }

constexpr std::array<std::uint8_t, 6> kPalatalSet = {phone("i"), phone("y"), phone("i~"),
                                                     phone("N"), phone("ly"), phone("Y")};

bool lateral(RuleBody& b) { return named_by(b, kc::row_l); }
bool tap(RuleBody& b) { return named_by(b, kc::row_tap); }
bool palatal_set(RuleBody& b) { return named_any(b, kPalatalSet) && passes(b); }
bool front_or_palatal(RuleBody& b) { return is_front_or_palatal(b) && passes(b); }
bool back_high_or_round(RuleBody& b) { return (is_dark_context(b) || named(b, phone("o"))) && passes(b); }
bool back_or_labial(RuleBody& b) {
    return (has(b, kBackness, backness("back")) || has(b, kPlace, place("lab"))) && passes(b);
}
bool named_i(RuleBody& b) { return named(b, phone("i")) && passes(b); }
bool named_u(RuleBody& b) { return named(b, phone("u")) && passes(b); }

// ---- Chains ------------------------------------------------------------------------

enum class Side : std::uint8_t { before, after };
enum class Op : std::uint8_t { none, set, add };
struct Change {
    Op op = Op::none;
    Var target = gi::seg_f2_start;
    std::int16_t value = 0;
};
constexpr Change set(Var v, std::int16_t x) { return {Op::set, v, x}; }
constexpr Change add(Var v, std::int16_t x) { return {Op::add, v, x}; }

using PhoneTest = bool (*)(RuleBody&);
struct Row {
    PhoneTest holds;
    std::array<Change, 4> changes{};
};
struct Chain {
    Label first;  // the label of the first row; row k has first + k
    const Row* rows;
    std::size_t count;
    Side side;
    Label end;  // where the body goes on after the chain
    bool has(Label step) const { return step >= first && step < first + static_cast<Label>(count); }
};
template <std::size_t N>
constexpr Chain chain(Label first, const std::array<Row, N>& rows, Side side, Label end) {
    return {first, rows.data(), N, side, end};
}

bool reach(RuleBody& b, Side side) {
    if (side == Side::before) {
        b.lpta_loadp(gi::cur_phone_pos);
        return b.setscan_l(Stream::phone) == 0;
    }
    b.lpta_loadp(gi::next_phone_pos);
    return b.setscan_r(Stream::phone) == 0;
}

void apply(RuleBody& b, const std::array<Change, 4>& changes) {
    for (const Change& c : changes) {
        if (c.op == Op::set) b.assign(c.target, c.value);
        if (c.op == Op::add) b.assign(c.target, static_cast<std::int16_t>(b.read(c.target) + c.value));
    }
}

// The row of `step`: a test resumed at the next row, or after the chain
// when the last row fails.
Label run_row(RuleBody& b, Label step, const Chain& c) {
    const Row& r = c.rows[static_cast<std::size_t>(step - c.first)];
    b.starttest(step + 1 < c.first + static_cast<Label>(c.count) ? static_cast<Label>(step + 1) : c.end);
    if (!reach(b, c.side) || !r.holds(b)) return b.backtrack();
    apply(b, r.changes);
    return c.end;
}

// ---- Shared arithmetic ----------------------------------------------------------

// A fixed value stored into a whole number: one ten-thousandth away from
// zero, then truncated.
constexpr std::int32_t rule_int(std::int32_t x) { return x >= 0 ? (x + 1) / 10000 : (x - 1) / 10000; }
// A voice value times a factor (x 10000), as a whole number.
std::int32_t scaled(RuleBody& b, Var value, std::int32_t factor) {
    return rule_int(fixed_mul(fixed_from_int(b.read(value)), factor));
}
// A pair held flat at its mean, where both edges have a value.
void flatten(RuleBody& b, Var start, Var end) {
    const std::int32_t s = b.read(start);
    const std::int32_t e = b.read(end);
    if (s > 0 && e > 0) {
        b.assign(start, static_cast<std::int16_t>((s + e) / 2));
        b.assign(end, -1);
    }
}
// Narrow B1, B3 and B4 and a wide B2: the lateral's side channels.
void lateral_bandwidths(RuleBody& b) {
    b.assign(gi::seg_b1, scaled(b, gi::default_b1, 6700));
    b.assign(gi::seg_b2, scaled(b, gi::default_b2, 15000));
    b.assign(gi::seg_b3, scaled(b, gi::default_b3, 6700));
    b.assign(gi::seg_b4, scaled(b, gi::default_b4, 6100));
}

// ---- por_ph_pal_l() -----------------------------------------------------------

constexpr auto kPalLFrame = frame(kShort, kShort, kShort, kFixed, kFixed, kFixed, kFixed, kPointer, kPointer,
                                  kPointer, kPointer);
constexpr Local kAvEarly = kPalLFrame[0];
constexpr Local kAvMid = kPalLFrame[1];
constexpr Local kAvLate = kPalLFrame[2];
constexpr Local kEarlyEnd = kPalLFrame[3];
constexpr Local kMidStart = kPalLFrame[4];
constexpr Local kMidEnd = kPalLFrame[5];
constexpr Local kLateStart = kPalLFrame[6];
// The inner edges of the voicing steps have no place in the structure.
constexpr Local kNoPlace1 = kPalLFrame[7];
constexpr Local kNoPlace2 = kPalLFrame[8];
constexpr Local kNoPlace3 = kPalLFrame[9];
constexpr Local kNoPlace4 = kPalLFrame[10];

constexpr Label kPalLLeft = 2;
constexpr Label kPalLRight = 10;
constexpr Label kPalLShape = 20;

constexpr std::array<Row, 4> kPalLRightRows = {{
    {named_i, {add(gi::seg_f2_end, 400), add(gi::seg_f3_end, 200), add(gi::seg_f4_end, 100)}},
    {named_u, {add(gi::seg_f3_end, -200), add(gi::seg_f4_end, -100)}},
    {front_or_palatal, {add(gi::seg_f2_end, 100), add(gi::seg_f3_end, 100), add(gi::seg_f4_end, 100)}},
    {back_or_labial, {add(gi::seg_f2_end, -300), add(gi::seg_f3_end, -100), add(gi::seg_f4_end, -100)}},
}};
constexpr Chain kPalLRightChain = chain(kPalLRight, kPalLRightRows, Side::after, kPalLShape);

constexpr std::int32_t kOneMs = 10000;
constexpr std::int32_t kShortLateral = 90000;  // 9 ms: up to here, thirds

std::int32_t por_ph_pal_l_steps(RuleBody& b) {
    b.numeric_local(kAvEarly);
    b.numeric_local(kAvMid);
    b.numeric_local(kAvLate);
    b.numeric_local(kEarlyEnd);
    b.numeric_local(kMidStart);
    b.numeric_local(kMidEnd);
    b.numeric_local(kLateStart);
    b.pointer_local(kNoPlace1);
    b.pointer_local(kNoPlace2);
    b.pointer_local(kNoPlace3);
    b.pointer_local(kNoPlace4);
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kPalLRightChain.has(step)) {
            step = run_row(b, step, kPalLRightChain);
            continue;
        }
        switch (step) {
            case 1:  // The palatal lateral rises through the segment.
                b.assign(gi::seg_f1_start, 300);
                b.assign(gi::seg_f1_end, 200);
                b.assign(gi::seg_f2_start, 1700);
                b.assign(gi::seg_f2_end, 1900);
                b.assign(gi::seg_f3_start, 2500);
                b.assign(gi::seg_f3_end, 2700);
                b.assign(gi::seg_f4_start, 4000);
                b.assign(gi::seg_f4_end, 4000);
                b.assign(kAvEarly, 44);
                b.assign(kAvMid, 47);
                b.assign(kAvLate, 40);
                step = kPalLLeft;
                break;
            case kPalLLeft:  // From the syllable after the stress on, a
                             // phone before that is neither front nor
                             // palatal leaves F2 no start point.
                if (b.read(gi::syll_stress_position) < b.read(gi::position_just_after)) {
                    step = kPalLRight;
                    break;
                }
                b.starttest(kPalLRight);
                if (!reach(b, Side::before) || !a_phone(b) || is_front_or_palatal(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f2_start, -2);
                step = kPalLRight;
                break;
            case kPalLShape: {
                flatten(b, gi::seg_f3_start, gi::seg_f3_end);
                flatten(b, gi::seg_f4_start, gi::seg_f4_end);
                // The three voicing steps: 60 % and 15 % of the segment,
                // or thirds of a very short one, a millisecond apart.
                const std::int32_t d = b.read_fixed(gi::seg_duration);
                const std::int32_t early = fixed_mul(d, d > kShortLateral ? 6000 : 3330);
                const std::int32_t mid = fixed_mul(d, d > kShortLateral ? 1500 : 3330);
                b.move_f(kEarlyEnd, b.read_fixed(gi::seg_start_time) + early);
                b.move_f(kMidStart, b.read_fixed(kEarlyEnd) + kOneMs);
                b.move_f(kMidEnd, b.read_fixed(kMidStart) + mid);
                b.move_f(kLateStart, b.read_fixed(kMidEnd) + kOneMs);
                if (b.read(gi::syll_is_weak) == 1) {
                    b.assign(kAvEarly, 42);
                    b.assign(kAvMid, 45);
                    b.assign(kAvLate, 38);
                }
                b.assign(gi::seg_av, 48);
                lateral_bandwidths(b);
                b.assign(gi::seg_b5, static_cast<std::int16_t>(scaled(b, gi::default_b5, 20000)));
                b.call<"doAV">(kAvEarly, gi::seg_start_time, kEarlyEnd, gi::cur_phone_pos, kNoPlace1);
                b.call<"doAV">(kAvMid, kMidStart, kMidEnd, kNoPlace2, kNoPlace3);
                b.call<"doAV">(kAvLate, kLateStart, gi::seg_end_time, kNoPlace4, gi::next_phone_pos);
                // The contour stands: the generic writer adds no AV.
                b.assign(gi::seg_av_done, 1);
                return b.succeed();
            }
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_l() -----------------------------------------------------------------

constexpr Label kLLeft = 10;
constexpr Label kLRight = 20;
constexpr Label kLShape = 30;
constexpr Label kLDark = 31;
constexpr Label kLDone = 32;

// Both sides test the same six conditions; the left sets start values,
// the right end values.
constexpr std::array<Row, 6> kLLeftRows = {{
    {lateral, {set(gi::seg_f2_start, -2), set(gi::seg_f3_start, -2), set(gi::seg_f4_start, 3500)}},
    {tap, {set(gi::seg_f2_start, 1000), set(gi::seg_f3_start, 2600), set(gi::seg_f4_start, 3200)}},
    {palatal_set, {set(gi::seg_f2_start, 1400), set(gi::seg_f3_start, 3000), set(gi::seg_f4_start, 3700)}},
    {front_or_palatal, {set(gi::seg_f2_start, 1330), set(gi::seg_f3_start, 3100), set(gi::seg_f4_start, 3600)}},
    {back_high_or_round, {set(gi::seg_f2_start, 1000), set(gi::seg_f3_start, 2650), set(gi::seg_f4_start, 3200)}},
    {back_or_labial, {set(gi::seg_f2_start, 1000), set(gi::seg_f3_start, 2580), set(gi::seg_f4_start, 3200)}},
}};
constexpr std::array<Row, 6> kLRightRows = {{
    {lateral,
     {set(gi::seg_f1_end, 300), set(gi::seg_f2_end, -2), set(gi::seg_f3_end, -2), set(gi::seg_f4_end, 3500)}},
    {tap,
     {set(gi::seg_f1_end, 300), set(gi::seg_f2_end, 1000), set(gi::seg_f3_end, 2600), set(gi::seg_f4_end, 3200)}},
    {palatal_set,
     {set(gi::seg_f1_end, 300), set(gi::seg_f2_end, 1600), set(gi::seg_f3_end, 3000), set(gi::seg_f4_end, 3600)}},
    {front_or_palatal,
     {set(gi::seg_f1_end, 300), set(gi::seg_f2_end, 1450), set(gi::seg_f3_end, 3100), set(gi::seg_f4_end, 3700)}},
    {back_high_or_round,
     {set(gi::seg_f1_end, 230), set(gi::seg_f2_end, 1350), set(gi::seg_f3_end, 2250), set(gi::seg_f4_end, 3700)}},
    {back_or_labial,
     {set(gi::seg_f1_end, 300), set(gi::seg_f2_end, 1000), set(gi::seg_f3_end, 2580), set(gi::seg_f4_end, 3200)}},
}};
constexpr Chain kLLeftChain = chain(kLLeft, kLLeftRows, Side::before, kLRight);
constexpr Chain kLRightChain = chain(kLRight, kLRightRows, Side::after, kLShape);

std::int32_t por_ph_l_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kLLeftChain.has(step)) {
            step = run_row(b, step, kLLeftChain);
            continue;
        }
        if (kLRightChain.has(step)) {
            step = run_row(b, step, kLRightChain);
            continue;
        }
        switch (step) {
            case 1:  // The alveolar lateral's own formants.
                b.assign(gi::seg_f1_start, 300);
                b.assign(gi::seg_f1_end, 300);
                b.assign(gi::seg_f2_start, 1200);
                b.assign(gi::seg_f2_end, 1200);
                b.assign(gi::seg_f3_start, 3000);
                b.assign(gi::seg_f3_end, 3000);
                b.assign(gi::seg_f4_start, 3500);
                b.assign(gi::seg_f4_end, 3500);
                step = kLLeft;
                break;
            case kLShape:
                flatten(b, gi::seg_f2_start, gi::seg_f2_end);
                flatten(b, gi::seg_f3_start, gi::seg_f3_end);
                flatten(b, gi::seg_f4_start, gi::seg_f4_end);
                b.assign(gi::seg_av, 50);
                lateral_bandwidths(b);
                step = kLDark;
                break;
            case kLDark:  // A dark l before a rounded high back phone: a
                          // wider B2 and a steeper tilt (o has the same
                          // formants but stays clear).
                b.starttest(kLDone);
                if (!reach(b, Side::after) || !(is_dark_context(b) && passes(b))) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_b2, static_cast<std::int16_t>(b.read(gi::default_b2) * 3));
                b.assign(gi::seg_tl,
                         rule_int(fixed_from_int(20) + fixed_mul(9000, fixed_from_int(b.read(gi::voice_tilt)))));
                b.assign(gi::seg_tl_flag, 1);
                return b.succeed();
            case kLDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_pal_l", kPalLFrame), &por_ph_pal_l_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_l", kNoLocals), &por_ph_l_steps>)

}  // namespace lorvana
