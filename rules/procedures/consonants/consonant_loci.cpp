// Rule module f61_26: the formant loci of the consonants by place of
// articulation. Each locus starts from fixed values of its place, moves the
// start values by the phone before the consonant and the end values by the
// phone after it, and leaves them in the per-segment targets that the
// consonant procedure goes on with and the track writers consume.
//
// A side is decided by a chain: the first context test of the chain that
// holds makes its changes and the rest is skipped. Every row is a test of
// its own, resumed at the next row when it fails.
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
using durations::fixed_div;
using durations::fixed_from_int;
using durations::fixed_mul;

constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");

// ---- Tests of the phone at the scan (phone_tests.h has the shared ones) --------

bool is_back_or_labial(RuleBody& b) { return has(b, kBackness, backness("back")) || has(b, kPlace, place("lab")); }

// The palatal set and the back-labial set of the labial loci.
constexpr std::array<std::uint8_t, 6> kPalatalSet = {phone("i"), phone("y"), phone("i~"),
                                                     phone("N"), phone("ly"), phone("Y")};
constexpr std::array<std::uint8_t, 3> kRoundGlides = {phone("o"), phone("w"), phone("W")};
bool palatal_set(RuleBody& b) { return named_any(b, kPalatalSet) && passes(b); }
bool back_labial_set(RuleBody& b) { return (is_back_high(b) || named_any(b, kRoundGlides)) && passes(b); }

bool velar(RuleBody& b) { return has(b, kPlace, place("vel")) && passes(b); }
bool low_a(RuleBody& b) { return named(b, phone("a")) && passes(b); }
bool front(RuleBody& b) { return has(b, kBackness, backness("front")) && passes(b); }
bool back_or_labial(RuleBody& b) { return is_back_or_labial(b) && passes(b); }
bool alveolar_not_l(RuleBody& b) { return has(b, kPlace, place("alv")) && !named(b, phone("l")) && passes(b); }
bool alveolar_not_r_l(RuleBody& b) {
    return has(b, kPlace, place("alv")) && !named(b, phone("r")) && !named(b, phone("l")) && passes(b);
}
bool tap_row(RuleBody& b) { return named_by(b, kc::row_tap); }

// ---- Chains ----------------------------------------------------------------------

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
// One row: the test of the phone on the chain's side, its changes, and
// where the body goes on when it holds (0: the end of the chain).
struct Row {
    PhoneTest holds;
    std::array<Change, 3> changes{};
    Label next = 0;
};
struct Chain {
    Label first;  // the label of the first row; row k has first + k
    const Row* rows;
    std::size_t count;
    Side side;
    Label end;  // where the body goes on after the chain
    bool has(Label step) const { return step >= first && step < first + static_cast<Label>(count); }
};

// Places the scan at the phone on a side of the current phone.
bool reach(RuleBody& b, Side side) {
    if (side == Side::before) {
        b.lpta_loadp(gi::cur_phone_pos);
        return b.setscan_l(Stream::phone) == 0;
    }
    b.lpta_loadp(gi::next_phone_pos);
    return b.setscan_r(Stream::phone) == 0;
}

void apply(RuleBody& b, const std::array<Change, 3>& changes) {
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
    return r.next != 0 ? r.next : c.end;
}

template <std::size_t N>
constexpr Chain chain(Label first, const std::array<Row, N>& rows, Side side, Label end) {
    return {first, rows.data(), N, side, end};
}

// ---- por_labial_Fv() --------------------------------------------------------------

constexpr Label kLabialLeft = 10;
constexpr Label kLabialRight = 20;
constexpr Label kLabialBeforeA = 30;   // an "a" after: the phone before decides
constexpr Label kLabialVelarA = 31;    // ... a velar or nothing before it
constexpr Label kLabialCoart = 32;

constexpr std::array<Row, 6> kLabialLeftRows = {{
    {[](RuleBody& b) { return has(b, kPlace, place("lab")) && !named(b, phone("w")) && passes(b); },
     {set(gi::seg_f2_start, -2), set(gi::seg_f3_start, -2)}},
    {tap_row, {add(gi::seg_f2_start, 300)}},
    {[](RuleBody& b) { return (named(b, phone("a")) || has(b, kPlace, place("alv"))) && passes(b); },
     {add(gi::seg_f2_start, 200), add(gi::seg_f3_start, 130)}},
    {palatal_set, {add(gi::seg_f2_start, 500)}},
    {front, {add(gi::seg_f2_start, 400)}},
    {back_labial_set, {add(gi::seg_f2_start, -150), add(gi::seg_f4_start, -100)}},
}};
constexpr std::array<Row, 7> kLabialRightRows = {{
    {[](RuleBody& b) { return has(b, kPlace, place("lab")) && !named(b, phone("w")) && passes(b); },
     {set(gi::seg_f2_end, -2), set(gi::seg_f3_end, -2)}},
    {tap_row, {add(gi::seg_f2_end, 300)}},
    {palatal_set, {add(gi::seg_f2_end, 500), add(gi::seg_f3_end, 200)}},
    {front, {add(gi::seg_f2_end, 400)}},
    {[](RuleBody& b) { return (has(b, kPlace, place("pal")) || has(b, kPlace, place("alv"))) && passes(b); },
     {add(gi::seg_f2_end, 300)}},
    {low_a, {}, kLabialBeforeA},
    {back_labial_set, {add(gi::seg_f2_end, -150), add(gi::seg_f4_end, -100)}},
}};
constexpr Chain kLabialLeftChain = chain(kLabialLeft, kLabialLeftRows, Side::before, kLabialRight);
constexpr Chain kLabialRightChain = chain(kLabialRight, kLabialRightRows, Side::after, kLabialCoart);

std::int32_t por_labial_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kLabialLeftChain.has(step)) {
            step = run_row(b, step, kLabialLeftChain);
            continue;
        }
        if (kLabialRightChain.has(step)) {
            step = run_row(b, step, kLabialRightChain);
            continue;
        }
        switch (step) {
            case 1:  // The labial locus; F1 stays the caller's.
                b.assign(gi::seg_f2_start, 900);
                b.assign(gi::seg_f2_end, 900);
                b.assign(gi::seg_f3_start, 2300);
                b.assign(gi::seg_f3_end, 2300);
                b.assign(gi::seg_f4_start, 3300);
                b.assign(gi::seg_f4_end, 3300);
                b.assign(gi::seg_f5_start, 3600);
                b.assign(gi::seg_f5_end, 3600);
                step = kLabialLeft;
                break;
            case kLabialBeforeA:  // Before "a": raised unless a velar (or
                                  // nothing) comes before, which lowers F2.
                b.starttest(kLabialVelarA);
                if (!reach(b, Side::before) || has(b, kPlace, place("vel")) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f2_end, static_cast<std::int16_t>(b.read(gi::seg_f2_end) + 200));
                b.assign(gi::seg_f3_end, static_cast<std::int16_t>(b.read(gi::seg_f3_end) + 130));
                step = kLabialCoart;
                break;
            case kLabialVelarA:
                b.assign(gi::seg_f2_start, static_cast<std::int16_t>(b.read(gi::seg_f2_start) - 100));
                b.assign(gi::seg_f2_end, static_cast<std::int16_t>(b.read(gi::seg_f2_end) - 100));
                step = kLabialCoart;
                break;
            case kLabialCoart:  // F2 pulled towards the vowels across it.
                b.call<"por_coart_Fv">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_coart_Fv() -------------------------------------------------------------

// scan_mark: the consonant's edge at which a test of its two neighbours is
// anchored (the left edge in por_coart_Fv, the right one in por_dental_Fv).
constexpr auto kScanMarkFrame = frame(kPointer);
constexpr Local kScanMark = kScanMarkFrame[0];

// A correction: the phone before in (or outside) one set, the phone after
// outside (or in) it, and the F2 edge moved when above 200.
struct Correction {
    PhoneTest set;
    bool before_in;  // the phone before must be in the set (else outside it)
    Var target;
    std::int16_t delta;
};
constexpr std::array<Correction, 4> kCorrections = {{
    {palatal_set, false, gi::seg_f2_start, 100},
    {back_labial_set, false, gi::seg_f2_start, -100},
    {palatal_set, true, gi::seg_f2_end, 100},
    {back_labial_set, true, gi::seg_f2_end, -100},
}};
constexpr Label kCoartFirst = 10;  // correction k: labels 10 + 2k (anchor) and 11 + 2k (test)
constexpr Label kCoartEndValue = 14;
constexpr Label kCoartDone = 18;

std::int32_t por_coart_Fv_steps(RuleBody& b) {
    b.pointer_local(kScanMark);
    b.fence(1, kc::consonant_fence);
    for (Label step = kCoartFirst;;) {
        if (step >= kCoartFirst && step < kCoartDone) {
            const std::size_t k = static_cast<std::size_t>(step - kCoartFirst) / 2;
            const Correction& c = kCorrections[k];
            if ((step - kCoartFirst) % 2 == 0) {
                // Anchor the test at the consonant's left edge; a failing
                // test gives way to the next correction (after the start
                // value's two, the end value's).
                b.starttest(static_cast<Label>(kCoartFirst + 2 * (k + 1)));
                b.lpta_loadp(gi::cur_phone_pos);
                if (b.setscan_l(Stream::phone) != 0 || b.savescptr(static_cast<Label>(step + 1), kScanMark) != 0) {
                    step = b.backtrack();
                    continue;
                }
                step = static_cast<Label>(step + 1);
                continue;
            }
            // The phone before, then over the consonant to the phone after.
            if (!a_phone(b) || c.set(b) != c.before_in) {
                step = b.backtrack();
                continue;
            }
            b.lpta_loadp(kScanMark);
            if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
                step = b.backtrack();
                continue;
            }
            b.lpta_loadp(gi::next_phone_pos);
            if (b.test_ptr() != 0 || !a_phone(b) || c.set(b) == c.before_in || b.test_var_gt(c.target, 200) != 0) {
                step = b.backtrack();
                continue;
            }
            b.assign(c.target, static_cast<std::int16_t>(b.read(c.target) + c.delta));
            step = k < 2 ? kCoartEndValue : kCoartDone;
            continue;
        }
        if (step == kCoartDone) return b.succeed();
        return b.fail_at(step);
    }
}

// ---- por_velar_Fv() ------------------------------------------------------------

constexpr Label kVelarLeft = 10;
constexpr Label kVelarRight = 30;
constexpr Label kVelarBack800 = 50;   // a back rounded vowel after: "#" before lowers the start
constexpr Label kVelarBack1100 = 51;  // ... the same for "c"
constexpr Label kVelarSmooth = 52;
constexpr Label kVelarDone = 53;

constexpr std::array<std::uint8_t, 5> kVelarPalatalBefore = {phone("i"), phone("y"), phone("N"), phone("ly"),
                                                            phone("Y")};
constexpr std::array<std::uint8_t, 5> kVelarPalatalAfter = {phone("i"), phone("y"), phone("i~"), phone("N"),
                                                           phone("ly")};
bool back_high_or_w(RuleBody& b) {
    return (is_back_high(b) || named(b, phone("w")) || named(b, phone("W"))) && passes(b);
}
bool named_o(RuleBody& b) { return named(b, phone("o")) && passes(b); }
bool named_c(RuleBody& b) { return named(b, phone("c")) && passes(b); }

constexpr std::array<Row, 11> kVelarLeftRows = {{
    {velar, {set(gi::seg_f2_start, -2), set(gi::seg_f3_start, -2)}},
    {alveolar_not_r_l, {add(gi::seg_f3_start, -100)}},
    {low_a, {add(gi::seg_f1_start, 100), add(gi::seg_f3_start, -100)}},
    {[](RuleBody& b) { return named_any(b, kVelarPalatalBefore) && passes(b); },
     {add(gi::seg_f2_start, 800), add(gi::seg_f3_start, 200)}},
    // "i~ M k": the nasal glide, then the i~ before it.
    {[](RuleBody& b) { return named_by(b, kc::velar_nasal_glide) && named(b, phone("i~")) && passes(b); },
     {add(gi::seg_f2_start, 800), add(gi::seg_f3_start, 200)}},
    {[](RuleBody& b) { return has(b, kBackness, backness("front")) && has(b, kPlace, place("mid")) && passes(b); },
     {add(gi::seg_f2_start, 150), add(gi::seg_f3_start, -200)}},
    {[](RuleBody& b) { return has(b, kPlace, place("pal")) && passes(b); },
     {add(gi::seg_f2_start, 500), add(gi::seg_f3_start, 100)}},
    {back_high_or_w, {set(gi::seg_f2_start, 900), set(gi::seg_f1_start, 400), set(gi::seg_f3_start, 2000)}},
    {named_o, {set(gi::seg_f2_start, 1000), set(gi::seg_f1_start, 500), set(gi::seg_f3_start, 2000)}},
    {named_c, {set(gi::seg_f2_start, 1400), set(gi::seg_f3_start, 2100)}},
    {back_or_labial, {add(gi::seg_f1_start, 50), add(gi::seg_f2_start, -500), add(gi::seg_f3_start, 200)}},
}};
constexpr std::array<Row, 10> kVelarRightRows = {{
    {velar, {set(gi::seg_f2_end, -2), set(gi::seg_f3_end, -2)}, kVelarDone},
    {[](RuleBody& b) { return named_by(b, kc::row_w); }, {add(gi::seg_f2_end, -700), add(gi::seg_f3_end, -500)}},
    {alveolar_not_r_l, {add(gi::seg_f3_end, -150)}},
    {low_a, {add(gi::seg_f1_end, 100), add(gi::seg_f3_end, -150)}},
    {[](RuleBody& b) { return named_any(b, kVelarPalatalAfter) && passes(b); },
     {add(gi::seg_f2_end, 530), add(gi::seg_f3_end, 400)}},
    {[](RuleBody& b) { return (has(b, kBackness, backness("front")) || has(b, kPlace, place("pal"))) && passes(b); },
     {add(gi::seg_f2_end, 500), add(gi::seg_f3_end, 300)}},
    {back_high_or_w, {set(gi::seg_f1_end, 400), set(gi::seg_f2_end, 900), set(gi::seg_f3_end, 2000)},
     kVelarBack800},
    {named_o, {set(gi::seg_f1_end, 500), set(gi::seg_f2_end, 1000), set(gi::seg_f3_end, 2000)}, kVelarBack800},
    {named_c, {set(gi::seg_f2_end, 1400), set(gi::seg_f3_end, 2100)}, kVelarBack1100},
    {back_or_labial, {add(gi::seg_f1_end, 50), add(gi::seg_f2_end, -500), add(gi::seg_f3_end, 200)}},
}};
constexpr Chain kVelarLeftChain = chain(kVelarLeft, kVelarLeftRows, Side::before, kVelarRight);
constexpr Chain kVelarRightChain = chain(kVelarRight, kVelarRightRows, Side::after, kVelarSmooth);

// A fixed value stored into a whole number: one ten-thousandth away from
// zero, then truncated.
constexpr std::int32_t rule_int(std::int32_t x) { return x + 1 > 0 ? (x + 1) / 10000 : (x - 1) / 10000; }
constexpr std::int32_t kShortVelar = 399999;  // below 40 ms
constexpr std::int16_t kFarApart = 500;

std::int32_t por_velar_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kVelarLeftChain.has(step)) {
            step = run_row(b, step, kVelarLeftChain);
            continue;
        }
        if (kVelarRightChain.has(step)) {
            step = run_row(b, step, kVelarRightChain);
            continue;
        }
        switch (step) {
            case 1:  // The velar locus; F1 is the caller's, F5 untouched.
                b.assign(gi::seg_f2_start, 1500);
                b.assign(gi::seg_f2_end, 1500);
                b.assign(gi::seg_f3_start, 2300);
                b.assign(gi::seg_f3_end, 2300);
                b.assign(gi::seg_f4_start, 4000);
                b.assign(gi::seg_f4_end, 4000);
                step = kVelarLeft;
                break;
            case kVelarBack800:    // After a pause the lips round early:
            case kVelarBack1100:   // the start F2 falls too.
            {
                const std::int16_t start = step == kVelarBack800 ? 800 : 1100;
                b.starttest(kVelarSmooth);
                b.lpta_loadp(gi::cur_phone_pos);
                if (b.setscan_l(Stream::phone) != 0 || !named_by(b, kc::context_pause)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gi::seg_f2_start, start);
                step = kVelarSmooth;
                break;
            }
            case kVelarSmooth: {  // A short velar between far-apart F2
                                  // values: both edges drawn together.
                const std::int32_t left = b.read(gi::seg_f2_start);
                const std::int32_t right = b.read(gi::seg_f2_end);
                const auto apart = static_cast<std::int16_t>(left - right);
                if (left > 0 && right > 0 && b.read_fixed(gi::seg_duration) <= kShortVelar &&
                    (apart > kFarApart || -apart > kFarApart)) {
                    const std::int32_t mid =
                        rule_int(fixed_from_int(left) + fixed_mul(fixed_from_int(right - left), 5000));
                    b.assign(gi::seg_f2_start, mid);
                    b.assign(gi::seg_f2_end,
                             rule_int(fixed_from_int(right) + fixed_div(fixed_from_int(mid - right), fixed_from_int(5))));
                }
                return b.succeed();
            }
            case kVelarDone:  // Velar after: no smoothing.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_dental_Fv() -------------------------------------------------------------

constexpr Label kDentalBefore = 10;
constexpr Label kDentalAfter = 20;
constexpr Label kDentalRounded = 30;  // D test k: labels 30 + 2k (anchor) and 31 + 2k (test)
constexpr Label kDentalUpper = 36;
constexpr Label kDentalAmplitude = 37;
constexpr Label kDentalStop = 38;
constexpr Label kDentalNoOnset = 39;  // a t or d before r in one onset
constexpr Label kDentalOther = 40;
constexpr Label kDentalVoicing = 41;
constexpr Label kDentalDone = 42;

constexpr std::array<std::uint8_t, 5> kDentalPalatals = {phone("N"), phone("y"), phone("Y"), phone("ly"), phone("i")};
bool back_high_or_round(RuleBody& b) { return (is_back_high(b) || named_any(b, kRoundGlides)) && passes(b); }

constexpr std::array<Row, 6> kDentalBeforeRows = {{
    {[](RuleBody& b) { return named(b, phone("r")) && passes(b); },
     {add(gi::seg_f2_start, -150), add(gi::seg_f3_start, -200)}},
    {alveolar_not_l, {set(gi::seg_f2_start, -2), set(gi::seg_f3_start, -2)}},
    {[](RuleBody& b) { return named_any(b, kDentalPalatals) && passes(b); }, {add(gi::seg_f2_start, 100)}},
    {[](RuleBody& b) { return (has(b, kPlace, place("pal")) || has(b, kBackness, backness("front"))) && passes(b); }},
    {back_high_or_round, {add(gi::seg_f2_start, -400), add(gi::seg_f3_start, -550)}},
    {back_or_labial, {add(gi::seg_f2_start, -450)}},
}};
constexpr std::array<Row, 4> kDentalAfterRows = {{
    // "r" and then a phone neither high nor front.
    {[](RuleBody& b) {
         return named(b, phone("r")) && passes(b) && !has(b, kPlace, place("high")) &&
                !has(b, kBackness, backness("front")) && passes(b);
     },
     {add(gi::seg_f2_end, -150), add(gi::seg_f3_end, -200)}, kDentalUpper},
    {alveolar_not_l, {set(gi::seg_f2_end, -2), set(gi::seg_f3_end, -2)}, kDentalUpper},
    {[](RuleBody& b) { return named_any(b, kDentalPalatals) && passes(b); }, {add(gi::seg_f2_end, 200)},
     kDentalUpper},
    {[](RuleBody& b) { return has(b, kPlace, place("pal")) && passes(b); }, {}, kDentalUpper},
}};
constexpr Chain kDentalBeforeChain = chain(kDentalBefore, kDentalBeforeRows, Side::before, kDentalAfter);
constexpr Chain kDentalAfterChain = chain(kDentalAfter, kDentalAfterRows, Side::after, kDentalRounded);
// The tests after a consonant other than n, tried when no row above held.
constexpr std::array<Row, 3> kDentalRoundedRows = {{
    {back_high_or_round, {add(gi::seg_f2_end, -400), add(gi::seg_f3_end, -550)}},
    {back_or_labial, {add(gi::seg_f2_end, -450)}},
    {low_a, {add(gi::seg_f2_end, -200)}},
}};

bool current_phone(RuleBody& b) {
    b.lpta_loadp(gi::cur_phone_pos);
    return b.setscan_r(Stream::phone) == 0;
}
void raise_if_set(RuleBody& b, Var v) {
    if (b.read(v) > 0) b.assign(v, static_cast<std::int16_t>(b.read(v) + 5));
}

std::int32_t por_dental_Fv_steps(RuleBody& b) {
    b.pointer_local(kScanMark);
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kDentalBeforeChain.has(step)) {
            step = run_row(b, step, kDentalBeforeChain);
            continue;
        }
        if (kDentalAfterChain.has(step)) {
            step = run_row(b, step, kDentalAfterChain);
            continue;
        }
        if (step >= kDentalRounded && step < kDentalUpper) {
            const std::size_t k = static_cast<std::size_t>(step - kDentalRounded) / 2;
            if ((step - kDentalRounded) % 2 == 0) {
                // Anchored at the consonant's right edge.
                b.starttest(k + 1 < kDentalRoundedRows.size() ? static_cast<Label>(step + 2) : kDentalUpper);
                b.lpta_loadp(gi::next_phone_pos);
                if (b.setscan_l(Stream::phone) != 0 || b.savescptr(static_cast<Label>(step + 1), kScanMark) != 0) {
                    step = b.backtrack();
                    continue;
                }
                step = static_cast<Label>(step + 1);
                continue;
            }
            // Not after an n: over the consonant, then the phone after.
            if (named(b, phone("n")) || !passes(b)) {
                step = b.backtrack();
                continue;
            }
            b.lpta_loadp(kScanMark);
            if (b.setscan_r(Stream::phone) != 0 || !kDentalRoundedRows[k].holds(b)) {
                step = b.backtrack();
                continue;
            }
            apply(b, kDentalRoundedRows[k].changes);
            step = kDentalUpper;
            continue;
        }
        switch (step) {
            case 1:  // The dental locus.
                b.assign(gi::seg_f2_start, 1600);
                b.assign(gi::seg_f2_end, 1600);
                b.assign(gi::seg_f3_start, 2600);
                b.assign(gi::seg_f3_end, 2600);
                b.assign(gi::seg_f4_start, 4200);
                b.assign(gi::seg_f5_start, 4500);
                step = kDentalBefore;
                break;
            case kDentalUpper: {  // s, z, d, t: the upper formants of a
                                  // narrow band or a three-formant voice.
                b.starttest(kDentalDone);
                if (!current_phone(b) ||
                    !((named(b, phone("s")) || named(b, phone("z")) || named(b, phone("d")) || named(b, phone("t"))) &&
                      passes(b))) {
                    step = b.backtrack();
                    break;
                }
                const bool three = b.read(gi::num_formants) == 3;
                if (b.read(field(gi::klatt_vals, kSampleRate)) == 8000) {
                    if (three) {
                        b.assign(gi::seg_f3_start, 3700);
                    } else {
                        b.assign(gi::seg_f4_start, 3800);
                        if (b.read(gi::vocal_tract_mode) == b.read(gi::ON)) b.assign(gi::seg_f5_start, 4000);
                    }
                } else if (three) {
                    b.assign(gi::seg_f3_start, 3800);
                }
                step = kDentalAmplitude;
                break;
            }
            case kDentalAmplitude: {  // The high branch of the frication or the burst.
                const std::int32_t formants = b.read(gi::num_formants);
                b.starttest(kDentalDone);
                if (!current_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                if (has(b, kManner, value_of(Stream::phone, "manner_of_artic", "fric"))) {
                    if (formants == 3) {
                        b.assign(gi::fric_a3f, 50);
                    } else {
                        b.assign(gi::fric_a4f, formants == 4 ? 50 : 55);
                    }
                    return b.succeed();
                }
                if (!has(b, kManner, value_of(Stream::phone, "manner_of_artic", "stop"))) return b.succeed();
                if (formants == 3) {
                    b.assign(gi::burst_a3f, 50);
                    step = kDentalVoicing;
                } else if (formants == 4) {
                    b.assign(gi::burst_a4f, 50);
                    step = kDentalVoicing;
                } else {
                    step = kDentalStop;
                }
                break;
            }
            case kDentalStop:  // Before r in the same onset (no syllable
                               // sync between them) the burst is weaker.
                b.starttest(kDentalOther);
                b.lpta_loadp(gi::next_phone_pos);
                if (b.setscan_r(Stream::phone) != 0 || !named(b, phone("r")) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.starttest(kDentalNoOnset);
                b.lpta_loadp(gi::next_phone_pos);
                step = b.setscan_r(Stream::phone) != 0 || b.test_synch(kDentalOther, 1, kc::onset_sync) != 0
                           ? b.backtrack()
                           : kDentalOther;
                break;
            case kDentalNoOnset:
                b.assign(gi::burst_a4f, 50);
                step = kDentalVoicing;
                break;
            case kDentalOther:
                b.assign(gi::burst_a4f, 55);
                step = kDentalVoicing;
                break;
            case kDentalVoicing:  // A voiced stop's burst is 5 dB stronger.
                b.starttest(kDentalDone);
                if (!current_phone(b) || !has(b, kVoicing, value_of(Stream::phone, "voicing", "voic"))) {
                    step = b.backtrack();
                    break;
                }
                raise_if_set(b, gi::burst_a3f);
                raise_if_set(b, gi::burst_a4f);
                return b.succeed();
            case kDentalDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_pal_Fv() -----------------------------------------------------------------

constexpr Label kPalBefore = 10;
constexpr Label kPalAfter = 20;
constexpr Label kPalDone = 30;

bool ghost_affricate(RuleBody& b) {
    return (has(b, kGhost, value_of(Stream::phone, "diaph_ghost", "+C")) ||
            has(b, kGhost, value_of(Stream::phone, "diaph_ghost", "+J"))) &&
           passes(b);
}
constexpr std::array<std::uint8_t, 3> kHighFront = {phone("y"), phone("Y"), phone("i")};
bool high_front(RuleBody& b) { return named_any(b, kHighFront) && passes(b); }
bool front_or_palatal_sonorant(RuleBody& b) {
    return (has(b, kBackness, backness("front")) || named(b, phone("N")) || named(b, phone("ly"))) && passes(b);
}

constexpr std::array<Row, 5> kPalBeforeRows = {{
    {ghost_affricate, {set(gi::seg_f2_start, -2), set(gi::seg_f3_start, -2)}},
    {back_high_or_round, {add(gi::seg_f2_start, -250), add(gi::seg_f3_start, -300)}},
    {back_or_labial, {add(gi::seg_f2_start, -150), add(gi::seg_f3_start, -200)}},
    {high_front, {add(gi::seg_f2_start, 400), add(gi::seg_f3_start, 300)}},
    {front_or_palatal_sonorant, {add(gi::seg_f2_start, 300), add(gi::seg_f3_start, 200)}},
}};
constexpr std::array<Row, 5> kPalAfterRows = {{
    {ghost_affricate, {set(gi::seg_f2_end, -2), set(gi::seg_f3_end, -2)}},
    {back_high_or_round, {add(gi::seg_f2_end, -200), add(gi::seg_f3_end, -300)}},
    {back_or_labial, {add(gi::seg_f2_end, -100), add(gi::seg_f3_end, -200)}},
    {high_front, {add(gi::seg_f2_end, 400), add(gi::seg_f3_end, 300)}},
    {front_or_palatal_sonorant, {add(gi::seg_f2_end, 300), add(gi::seg_f3_end, 200)}},
}};
constexpr Chain kPalBeforeChain = chain(kPalBefore, kPalBeforeRows, Side::before, kPalAfter);
constexpr Chain kPalAfterChain = chain(kPalAfter, kPalAfterRows, Side::after, kPalDone);

std::int32_t por_pal_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kPalBeforeChain.has(step)) {
            step = run_row(b, step, kPalBeforeChain);
            continue;
        }
        if (kPalAfterChain.has(step)) {
            step = run_row(b, step, kPalAfterChain);
            continue;
        }
        switch (step) {
            case 1:  // The palato-alveolar locus.
                b.assign(gi::seg_f2_start, 1400);
                b.assign(gi::seg_f2_end, 1400);
                b.assign(gi::seg_f3_start, 2500);
                b.assign(gi::seg_f3_end, 2500);
                b.assign(gi::seg_f4_start, 3600);
                b.assign(gi::seg_f5_start, 4000);
                step = kPalBefore;
                break;
            case kPalDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_high_pal_Fv() ------------------------------------------------------------

constexpr Label kHighPalBefore = 10;
constexpr Label kHighPalAfter = 20;
constexpr Label kHighPalHold = 30;    // after an obstruent the glide holds its start
constexpr Label kHighPalPhrase = 31;  // at a phrase start it starts where it ends
constexpr Label kHighPalDone = 32;

constexpr std::array<Row, 5> kHighPalBeforeRows = {{
    {[](RuleBody& b) { return named_by(b, kc::front_e); }, {add(gi::seg_f2_start, 300), add(gi::seg_f3_start, 50)}},
    {[](RuleBody& b) { return named_by(b, kc::front_i); }, {add(gi::seg_f2_start, 200), add(gi::seg_f3_start, 250)}},
    {back_or_labial, {add(gi::seg_f2_start, -100), add(gi::seg_f3_start, -200)}},
    {[](RuleBody& b) { return named_by(b, kc::row_l); }, {add(gi::seg_f2_start, -50)}},
    {tap_row, {set(gi::seg_f2_start, -2), set(gi::seg_f3_start, -2)}},
}};
constexpr std::array<Row, 4> kHighPalAfterRows = {{
    {[](RuleBody& b) { return named_by(b, kc::front_i); }, {add(gi::seg_f2_end, 400), add(gi::seg_f3_end, 350)}},
    {back_or_labial, {add(gi::seg_f2_end, -200), add(gi::seg_f3_end, -250)}},
    {tap_row, {set(gi::seg_f2_end, -2), set(gi::seg_f3_end, -2)}},
    {[](RuleBody& b) {
         return has(b, kClass, value_of(Stream::phone, "class", "vow")) && !has(b, kBackness, backness("front")) &&
                passes(b);
     },
     {add(gi::seg_f2_end, -100)}},
}};
constexpr Chain kHighPalBeforeChain = chain(kHighPalBefore, kHighPalBeforeRows, Side::before, kHighPalAfter);
constexpr Chain kHighPalAfterChain = chain(kHighPalAfter, kHighPalAfterRows, Side::after, kHighPalHold);

void copy_if_set(RuleBody& b, Var to, Var from) {
    if (b.read(from) > 0) b.assign(to, b.read(from));
}

std::int32_t por_high_pal_Fv_steps(RuleBody& b) {
    b.fence(1, kc::consonant_fence);
    for (Label step = 1;;) {
        if (kHighPalBeforeChain.has(step)) {
            step = run_row(b, step, kHighPalBeforeChain);
            continue;
        }
        if (kHighPalAfterChain.has(step)) {
            step = run_row(b, step, kHighPalAfterChain);
            continue;
        }
        switch (step) {
            case 1:  // The palatal glide's locus.
                b.assign(gi::seg_f2_start, 2000);
                b.assign(gi::seg_f2_end, 2000);
                b.assign(gi::seg_f3_start, 2650);
                b.assign(gi::seg_f3_end, 2650);
                step = kHighPalBefore;
                break;
            case kHighPalHold:
                b.starttest(kHighPalPhrase);
                if (!reach(b, Side::before) || !has(b, kClass, value_of(Stream::phone, "class", "con")) ||
                    has(b, kSonority, value_of(Stream::phone, "sonority", "son")) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                copy_if_set(b, gi::seg_f2_end, gi::seg_f2_start);
                copy_if_set(b, gi::seg_f3_end, gi::seg_f3_start);
                return b.succeed();
            case kHighPalPhrase:
                b.starttest(kHighPalDone);
                b.lpta_loadp(gi::cur_phone_pos);
                if (b.setscan_l(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                copy_if_set(b, gi::seg_f2_start, gi::seg_f2_end);
                copy_if_set(b, gi::seg_f3_start, gi::seg_f3_end);
                return b.succeed();
            case kHighPalDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_pal_Fv", kNoLocals), &por_pal_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_high_pal_Fv", kNoLocals), &por_high_pal_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_labial_Fv", kNoLocals), &por_labial_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_coart_Fv", kScanMarkFrame), &por_coart_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_dental_Fv", kScanMarkFrame), &por_dental_Fv_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_velar_Fv", kNoLocals), &por_velar_Fv_steps>)

}  // namespace lorvana
