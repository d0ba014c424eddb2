// The targets of the oral back vowels (rule module f61_29): the close-mid o,
// the open-mid c and the close u. Each stores the vowel's base formants,
// corrects the start values for the phone before it and the end values for
// the phone after it (each side a chain: the first rule that holds applies
// and ends the chain), and in a weak syllable closes with rules of its own:
// o and c drop or level their F2 and F3 by the consonants around them, u
// opens F1 before a word boundary inside the phrase and leaves F2 free
// towards the next word. F4, F5, the bandwidths and the nasal targets are
// left as the caller set them; nothing here writes a track or a unit.
//
// The chains are the alternatives form of the ordered rule list of
// shared/rule_list.h (a new list is a rule_list.h list unless a rule needs
// each alternative of an element, or a negated block, resumed on its own).
// A chain rule is a test whose own alternative is the next rule. Each
// alternative of an element (this phone or that one) starts from the scan
// position the element starts from (bspush_ca_scan). A rule that looks at
// both sides of the vowel saves the scan start in the local pointer, and
// scans the other way from it, over the vowel, for its second half; a
// negated element is a block (bspush_ca_scan_boa) whose match cuts the
// whole rule. The chains are tables; the steps of rule r of a chain carry
// the label base + 20 r + sub (sub 0 opens the test, 1 to 4 are the first
// element's alternatives, 10 to 14 the second element, 18 the end of a
// negation block, 19 the changes).
//
// Target arithmetic is 16-bit and unguarded, except where a rule says
// "when above 0": -1 and -2 are added to like any value.
//
// Threads: the thread that runs the context's rules; no lock.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/vowels/vowel_chains.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace ga = global::acoustics;
namespace kv = constant::vowels;
using namespace phone_tests;
using cell_arithmetic::add_to;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::whole_of;
using phone_tests::takes_value;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using vowel_chains::ChainSide;
using vowel_chains::scan_side;
using vowel_chains::store_base;
using vowel_chains::weak_syllable;

// The one local of each procedure: where a two-sided rule started its scan.
constexpr auto kBackVowelFrame = frame(kPointer);
constexpr Local kSaved = kBackVowelFrame[0];

// ---- Phone tests at the scan -------------------------------------------------
// Each holds when the phone the scan meets next is the one asked for and the
// scan can step past it (a step the fence may refuse).

using PhoneTest = bool (*)(RuleBody&);

// The tests as function pointers (phone_tests.h): a field value, or the
// phone of a one-phone constant.

constexpr PhoneTest kLab = &takes_value<kPlace, place("lab")>;
constexpr PhoneTest kAlv = &takes_value<kPlace, place("alv")>;
constexpr PhoneTest kPal = &takes_value<kPlace, place("pal")>;
constexpr PhoneTest kBack = &takes_value<kBackness, backness("back")>;
constexpr PhoneTest kFront = &takes_value<kBackness, backness("front")>;

constexpr PhoneTest kI = &takes_value<kName, phone("i")>;
constexpr PhoneTest kY = &takes_value<kName, phone("y")>;
constexpr PhoneTest kNasalI = &takes_value<kName, phone("i~")>;
constexpr PhoneTest kW = &takes_value<kName, phone("w")>;
constexpr PhoneTest kNasalW = &takes_value<kName, phone("W")>;
constexpr PhoneTest kU = &takes_value<kName, phone("u")>;
constexpr PhoneTest kNasalU = &takes_value<kName, phone("u~")>;
constexpr PhoneTest kPalatalN = &takes_value<kName, phone("N")>;
constexpr PhoneTest kPalatalL = &takes_value<kName, phone("ly")>;
constexpr PhoneTest kN = &takes_value<kName, phone("n")>;
constexpr PhoneTest kL = &takes_value<kName, phone("l")>;
constexpr PhoneTest kA = &takes_value<kName, phone("a")>;

// The phones of the dispatch (the phone of por_ph_i ...) and the neighbours
// the vowel rules name by constant.
constexpr PhoneTest kPhoneI = &named_by_constant<kv::phone_i>;
constexpr PhoneTest kPhoneY = &named_by_constant<kv::phone_y>;
constexpr PhoneTest kPhoneNasalY = &named_by_constant<kv::phone_nasal_y>;
constexpr PhoneTest kPhoneW = &named_by_constant<kv::phone_w>;
constexpr PhoneTest kPhoneU = &named_by_constant<kv::phone_u>;
constexpr PhoneTest kPhoneA = &named_by_constant<kv::phone_a>;
constexpr PhoneTest kTap = &named_by_constant<kv::tap_r>;  // the F4-lowering phone
constexpr PhoneTest kStrongR = &named_by_constant<kv::strong_r>;
constexpr PhoneTest kNasalPalatal = &named_by_constant<kv::palatal_nasal>;
constexpr PhoneTest kLateralPalatal = &named_by_constant<kv::palatal_lateral>;
constexpr PhoneTest kPause = &named_by_constant<kv::pause>;

// ---- Chain tables --------------------------------------------------------------

enum class Op : std::uint8_t { none, set, add, add_if_positive };

struct Change {
    Op op = Op::none;
    Var target = ga::F1_start;
    std::int16_t value = 0;
};
constexpr Change assigns(Var v, std::int16_t x) { return {Op::set, v, x}; }
constexpr Change adds(Var v, std::int16_t x) { return {Op::add, v, x}; }
constexpr Change adds_if_positive(Var v, std::int16_t x) { return {Op::add_if_positive, v, x}; }

// One element of a rule: a phone that is one thing or another (tried in
// order), perhaps negated; the second element of a rule either follows the
// first on the same side or lies on the other side of the vowel.
struct Element {
    std::array<PhoneTest, 4> alternatives{};
    bool negated = false;
    bool other_side = false;

    constexpr std::size_t count() const {
        std::size_t n = 0;
        while (n < alternatives.size() && alternatives[n] != nullptr) ++n;
        return n;
    }
};
constexpr Element any(PhoneTest a, PhoneTest b = nullptr, PhoneTest c = nullptr, PhoneTest d = nullptr) {
    return {{a, b, c, d}};
}
constexpr Element none_of(Element e) {
    e.negated = true;
    return e;
}
constexpr Element across(Element e) {
    e.other_side = true;
    return e;
}

struct Row {
    ChainSide side = ChainSide::previous;
    Element first{};
    std::array<Change, 3> changes{};
    Element second{};
    bool weak_only = false;        // only when syll_flag is 1
    bool at_boundary = false;      // the first element is a sync test over `boundary`
    Constant boundary{0};
};
constexpr Row rule_before(Element e, std::array<Change, 3> c = {}) { return {ChainSide::previous, e, c}; }
constexpr Row rule_after(Element e, std::array<Change, 3> c = {}) { return {ChainSide::next, e, c}; }
constexpr Row with_second(Row r, Element second) {
    r.second = second;
    return r;
}
constexpr Row weak(Row r) {
    r.weak_only = true;
    return r;
}
constexpr Row boundary_before(Constant list, std::array<Change, 3> c) {
    Row r{ChainSide::previous, {}, c};
    r.at_boundary = true;
    r.boundary = list;
    return r;
}

constexpr Label kRowSpan = 20;
constexpr Label kSecondElement = 10;
constexpr Label kNegationPassed = 18;
constexpr Label kHolds = 19;

struct Chain {
    Label first;      // the label of rule 0
    const Row* rows;
    std::size_t count;
    Label none_held;  // where the body goes on when no rule holds
    Label held;       // ... and when one did
    bool covers(Label step) const { return step >= first && step < first + kRowSpan * static_cast<Label>(count); }
};
template <std::size_t N>
constexpr Chain chain(Label first, const std::array<Row, N>& rows, Label none_held, Label held) {
    return {first, rows.data(), N, none_held, held};
}
template <std::size_t N>
constexpr Chain chain(Label first, const std::array<Row, N>& rows, Label next) {
    return chain(first, rows, next, next);
}

// ---- Reads and changes -----------------------------------------------------------

// From the saved start of a two-sided rule, the other way over the vowel.
bool scan_across(RuleBody& b, ChainSide first_side) {
    const bool started = first_side == ChainSide::previous ? scan_right_from(b, Stream::phone, kSaved)
                                                           : scan_left_from(b, Stream::phone, kSaved);
    return started && passes(b);
}

void apply(RuleBody& b, const std::array<Change, 3>& changes) {
    for (const Change& c : changes) {
        switch (c.op) {
            case Op::none: break;
            case Op::set: b.assign(c.target, c.value); break;
            case Op::add: add_to(b, c.target, c.value); break;
            case Op::add_if_positive:
                if (b.read(c.target) > 0) add_to(b, c.target, c.value);
                break;
        }
    }
}

// Alternative k of an element, planted so that the next one (if any) starts
// from the same scan position; `first` is the label of alternative 0.
Label try_alternative(RuleBody& b, const Element& e, std::size_t k, Label first, Label on_hold) {
    if (k + 1 < e.count()) b.bspush_ca_scan(static_cast<Label>(first + k + 1));
    return e.alternatives[k](b) ? on_hold : b.backtrack();
}

// One step of a chain rule; answers the next step.
Label run_row(RuleBody& b, Label step, const Chain& c) {
    const auto r = static_cast<std::size_t>((step - c.first) / kRowSpan);
    const Label sub = static_cast<Label>((step - c.first) % kRowSpan);
    const Row& row = c.rows[r];
    const Label at = static_cast<Label>(c.first + kRowSpan * static_cast<Label>(r));
    const Label second = static_cast<Label>(at + kSecondElement);
    const Label holds = static_cast<Label>(at + kHolds);

    if (sub == 0) {  // The rule's test, resumed at the next rule.
        b.starttest(r + 1 < c.count ? static_cast<Label>(at + kRowSpan) : c.none_held);
        if (row.weak_only && !weak_syllable(b)) return b.backtrack();
        if (!scan_side(b, row.side)) return b.backtrack();
        if (row.at_boundary) return b.test_synch(holds, 1, row.boundary) == 0 ? holds : b.backtrack();
        // A two-sided rule keeps where it started, and is retried at the
        // next mark of the same boundary.
        if (row.second.other_side && b.savescptr(static_cast<Label>(at + 1), kSaved) != 0) return b.backtrack();
        return static_cast<Label>(at + 1);
    }
    if (sub < kSecondElement) {
        return try_alternative(b, row.first, static_cast<std::size_t>(sub - 1), static_cast<Label>(at + 1), second);
    }
    if (sub == kSecondElement) {
        if (row.second.count() == 0) return holds;
        if (row.second.negated) b.bspush_ca_scan_boa(static_cast<Label>(at + kNegationPassed));
        // A second half that cannot be reached fails a plain element and
        // passes a negated one (there is no such phone).
        if (row.second.other_side && !scan_across(b, row.side)) return b.backtrack();
        return static_cast<Label>(second + 1);
    }
    if (sub < kNegationPassed) {
        const auto k = static_cast<std::size_t>(sub - kSecondElement - 1);
        if (!row.second.negated) return try_alternative(b, row.second, k, static_cast<Label>(second + 1), holds);
        // Negated: a phone that matches cuts the whole rule.
        if (k + 1 < row.second.count()) b.bspush_ca_scan(static_cast<Label>(sub + at + 1));
        return row.second.alternatives[k](b) ? b.backtrack(1) : b.backtrack();
    }
    if (sub == kNegationPassed) {  // None of the phones: close the block.
        b.bspop_boa();
        return holds;
    }
    apply(b, row.changes);
    return c.held;
}

// The mean of two targets in the rules' fixed point, plus `extra` Hz, as a
// whole number: the half of an odd sum is dropped.
std::int32_t mean_plus(std::int32_t a, std::int32_t b, std::int32_t extra) {
    const std::int16_t sum = static_cast<std::int16_t>(a + b);
    return whole_of(fixed_mul(fixed_from_int(sum), 5000) + fixed_from_int(extra));
}


// ---- The closing rules of o and c --------------------------------------------------
// A weak syllable: after a labial or back consonant (not before a pause) the
// start is left free; next to a pause F2 keeps a raised end point; before a
// labial or back consonant not followed by i or y the end is left free;
// otherwise F2 and F3 are levelled over the vowel.

constexpr std::array<Row, 4> kMidFinalRows{{
    with_second(rule_before(any(kLab, kBack), {assigns(ga::F2_start, -2), assigns(ga::F3_start, -2)}),
                across(none_of(any(kPause)))),
    with_second(rule_before(any(kAlv, kPal), {adds_if_positive(ga::F2_start, 100), adds_if_positive(ga::F2_end, 100)}),
                across(any(kPause))),
    with_second(rule_after(any(kLab, kBack), {assigns(ga::F2_end, -2), assigns(ga::F3_end, -2)}), none_of(any(kI, kY))),
    rule_after(any(kPause), {adds_if_positive(ga::F2_end, 50)}),
}};

// The levelling of the last closing rule: F2 and F3 held at their mean, F2
// raised by 150 Hz when both ends lie above 900 Hz, by 70 Hz otherwise.
void level_targets(RuleBody& b) {
    const std::int32_t f2s = b.read(ga::F2_start);
    const std::int32_t f2e = b.read(ga::F2_end);
    if (f2s > 900 && f2e > 900) {
        b.assign(ga::F2_start, mean_plus(f2s, f2e, 150));
        b.assign(ga::F2_end, -1);
    } else if (f2s > 0 && f2e > 0) {
        b.assign(ga::F2_start, mean_plus(f2s, f2e, 70));
        b.assign(ga::F2_end, -1);
    }
    const std::int32_t f3s = b.read(ga::F3_start);
    const std::int32_t f3e = b.read(ga::F3_end);
    if (f3s > 0 && f3e > 0) {
        b.assign(ga::F3_start, mean_plus(f3s, f3e, 0));
        b.assign(ga::F3_end, -1);
    }
}

constexpr Label kLeftChain = 1000;
constexpr Label kRightChain = 2000;
constexpr Label kFinalChain = 3000;
constexpr Label kClosing = 2;
constexpr Label kLevel = 3;
constexpr Label kDone = 4;

// The steps of o and c after their base targets: the two side chains and
// the closing rules of a weak syllable.
template <std::size_t L, std::size_t R>
std::int32_t mid_vowel_steps(RuleBody& b, const std::array<Row, L>& left_rows, const std::array<Row, R>& right_rows) {
    const Chain left = chain(kLeftChain, left_rows, kRightChain);
    const Chain right = chain(kRightChain, right_rows, kClosing);
    const Chain closing = chain(kFinalChain, kMidFinalRows, kLevel, kDone);
    for (Label step = kLeftChain;;) {
        if (left.covers(step)) {  // the phone before: the start targets
            step = run_row(b, step, left);
            continue;
        }
        if (right.covers(step)) {  // the phone after: the end targets
            step = run_row(b, step, right);
            continue;
        }
        if (closing.covers(step)) {
            step = run_row(b, step, closing);
            continue;
        }
        switch (step) {
            case kClosing:  // Only a weak syllable closes.
                step = b.read(ga::syll_flag) == 1 ? kFinalChain : kDone;
                break;
            case kLevel:  // No closing rule held: level F2 and F3.
                level_targets(b);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_o() ---------------------------------------------------------------------

constexpr std::array<Row, 5> kOLeftRows{{
    weak(rule_before(any(kNasalPalatal, kLateralPalatal), {adds(ga::F1_start, -75), adds(ga::F2_start, 300)})),
    rule_before(any(kPhoneI, kPhoneY, kPhoneNasalY), {adds(ga::F2_start, 200), adds(ga::F3_start, 50)}),
    rule_before(any(kPal, kFront), {adds(ga::F2_start, 200)}),
    rule_before(any(kTap), {adds(ga::F1_start, -30), assigns(ga::F3_start, -2), adds(ga::F2_start, 150)}),
    rule_before(any(kAlv), {adds(ga::F2_start, 100)}),
}};
constexpr std::array<Row, 6> kORightRows{{
    rule_after(any(kPhoneW), {assigns(ga::F2_end, -2), assigns(ga::F3_end, -2)}),
    rule_after(any(kNasalPalatal, kLateralPalatal), {adds(ga::F1_end, -75), adds(ga::F2_end, 300)}),
    rule_after(any(kPhoneI, kPhoneY, kPhoneNasalY), {adds(ga::F2_end, 300), adds(ga::F3_end, 50)}),
    rule_after(any(kPal, kFront), {adds(ga::F2_end, 200)}),
    rule_after(any(kTap), {adds(ga::F1_end, -30), adds(ga::F2_end, 150), adds(ga::F3_end, -200)}),
    rule_after(any(kAlv), {adds(ga::F2_end, 200)}),
}};

std::int32_t por_ph_o_steps(RuleBody& b) {
    b.pointer_local(kSaved);
    b.fence(1, kv::vowel_fence);
    // The close-mid back vowel: F2 low and flat.
    store_base(b, 425, 800, 2550);
    return mid_vowel_steps(b, kOLeftRows, kORightRows);
}

// ---- por_ph_c() ---------------------------------------------------------------------

constexpr std::array<Row, 4> kCLeftRows{{
    weak(rule_before(any(kPalatalN, kPalatalL),
                {adds(ga::F2_start, -100), adds(ga::F2_end, 300), adds(ga::F3_start, -250)})),
    rule_before(any(kLab, kBack, kW, kU), {adds(ga::F2_start, -100)}),
    rule_before(any(kPal, kFront), {adds(ga::F2_start, 100)}),
    rule_before(any(kTap), {adds(ga::F1_start, -30), adds(ga::F2_start, 150), assigns(ga::F3_start, -2)}),
}};
constexpr std::array<Row, 5> kCRightRows{{
    rule_after(any(kPalatalN, kPalatalL), {adds(ga::F2_end, 200), adds(ga::F3_end, -250)}),
    rule_after(any(kPhoneW), {assigns(ga::F2_end, -2), assigns(ga::F3_end, -2)}),
    rule_after(any(kPal, kFront), {adds(ga::F2_end, 100)}),
    rule_after(any(kBack, kU), {adds(ga::F2_end, -100)}),
    rule_after(any(kTap), {adds(ga::F1_end, -30), adds(ga::F2_end, 200), adds(ga::F3_end, -300)}),
}};

std::int32_t por_ph_c_steps(RuleBody& b) {
    b.pointer_local(kSaved);
    b.fence(1, kv::vowel_fence);
    // The open-mid back vowel: F1 higher, F2 nearer the centre.
    store_base(b, 550, 1000, 2400);
    return mid_vowel_steps(b, kCLeftRows, kCRightRows);
}

// ---- por_ph_u() ---------------------------------------------------------------------

constexpr std::array<Row, 10> kULeftRows{{
    boundary_before(kv::phrase_sync, {adds(ga::F2_start, -100), adds(ga::F3_start, -50)}),
    rule_before(any(kLateralPalatal, kNasalPalatal), {adds(ga::F2_start, 700), adds(ga::F3_start, 200)}),
    rule_before(any(kPhoneI, kPhoneY), {adds(ga::F2_start, 300), adds(ga::F3_start, 100)}),
    rule_before(any(kPhoneW, kPhoneU), {adds(ga::F2_start, -50), adds(ga::F3_start, -100)}),
    rule_before(any(kLab, kBack)),
    rule_before(any(kPal, kFront), {adds(ga::F2_start, 200)}),
    rule_before(any(kStrongR), {adds(ga::F2_start, 50), assigns(ga::F3_start, -2)}),
    rule_before(any(kTap), {adds(ga::F2_start, 250), assigns(ga::F3_start, -2)}),
    rule_before(any(kN), {adds(ga::F2_start, 150)}),
    rule_before(any(kA), {adds(ga::F2_start, 80)}),
}};
constexpr std::array<Row, 11> kURightRows{{
    rule_after(any(kPalatalL, kPalatalN), {adds(ga::F2_end, 200)}),
    rule_after(any(kI, kY), {adds(ga::F2_end, 200), adds(ga::F3_end, 100)}),
    rule_after(any(kNasalU), {adds(ga::F1_end, 50), adds(ga::F2_end, -200)}),
    rule_after(any(kW, kNasalW, kU), {adds(ga::F2_start, -50), adds(ga::F3_end, -100)}),
    with_second(rule_after(any(kLab, kBack), {adds(ga::F2_end, 50)}), any(kI, kY)),
    rule_after(any(kLab, kBack)),
    rule_after(any(kPal, kFront), {adds(ga::F2_end, 170)}),
    rule_after(any(kStrongR), {adds(ga::F2_end, 50), assigns(ga::F3_end, -2)}),
    rule_after(any(kTap), {adds(ga::F2_end, 250), adds(ga::F3_end, -150)}),
    rule_after(any(kN, kL), {adds(ga::F2_end, 100)}),
    rule_after(any(kPhoneA), {adds(ga::F2_end, 50)}),
}};

std::int32_t por_ph_u_steps(RuleBody& b) {
    constexpr Label kOpenWord = 10;    // the start rule: a word boundary after the vowel ...
    constexpr Label kNotPhrase = 11;   // ... that is no phrase boundary
    constexpr Label kOpenF1 = 12;
    constexpr Label kEndRule = 20;     // the end rule: a word boundary after the vowel ...
    constexpr Label kNotPause = 21;    // ... with no pause after it
    constexpr Label kEndFree = 22;
    constexpr Label kEndNasal = 23;
    constexpr Label kEndFront = 24;    // F2 free; i, i~ or y after it raise a low start
    constexpr Label kEndFrontNasal = 25;
    constexpr Label kEndFrontY = 26;
    constexpr Label kEndRaise = 27;
    static constexpr Chain kLeft = chain(kLeftChain, kULeftRows, kRightChain);
    static constexpr Chain kRight = chain(kRightChain, kURightRows, kEndRule);
    b.pointer_local(kSaved);
    b.fence(1, kv::vowel_fence);
    for (Label step = 1;;) {
        if (kLeft.covers(step)) {  // the phone before: the start targets
            step = run_row(b, step, kLeft);
            continue;
        }
        if (kRight.covers(step)) {  // the phone after: the end targets
            step = run_row(b, step, kRight);
            continue;
        }
        switch (step) {
            case 1:  // The close back vowel: F1 and F2 low.
                store_base(b, 250, 800, 2300);
                step = 2;
                break;
            case 2:  // Start rule: a weak u that does not open the phrase ...
                b.starttest(kLeftChain);
                if (!weak_syllable(b)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadpn(ga::phone_start_ptr);
                b.rpta_loadpn(ga::phrase_start_ptr);
                if (b.compare_ptas() != 0 || b.testneq() != 0 || !scan_side(b, ChainSide::next)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kOpenWord, kSaved);
                step = kOpenWord;
                break;
            case kOpenWord:  // ... and ends its word: a word mark after it ...
                step = b.test_synch(kNotPhrase, 1, kv::word_sync) == 0 ? kNotPhrase : b.backtrack();
                break;
            case kNotPhrase:  // ... from which no phrase mark follows (a phrase
                              // mark tries the next word mark of the boundary).
                b.bspush_ca_scan_boa(kOpenF1);
                step = b.test_synch(kNotPhrase, 1, kv::phrase_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kOpenF1:  // Sandhi with the next word: F1 opens.
                b.bspop_boa();
                b.assign(ga::F1_start, 350);
                b.assign(ga::F1_end, 350);
                step = kLeftChain;
                break;
            case kEndRule:  // End rule: a weak u at a word's end ...
                b.starttest(kDone);
                if (!weak_syllable(b) || !scan_side(b, ChainSide::next)) {
                    step = b.backtrack();
                    break;
                }
                step = b.test_synch(kNotPause, 1, kv::word_sync) == 0 ? kNotPause : b.backtrack();
                break;
            case kNotPause:  // ... not before a pause (or at the end).
                b.bspush_ca_scan_boa(kEndFree);
                step = kPause(b) ? b.backtrack(1) : b.backtrack();
                break;
            case kEndFree:
                b.bspop_boa();
                step = kEndNasal;
                break;
            case kEndNasal:  // Before u~ the targets stand.
                b.starttest(kEndFront);
                step = scan_side(b, ChainSide::next) && kNasalU(b) ? kDone : b.backtrack();
                break;
            case kEndFront:  // F2 runs free into the next word ...
                b.assign(ga::F2_end, -2);
                b.starttest(kDone);
                if (!scan_side(b, ChainSide::next)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kEndFrontNasal);
                step = kI(b) ? kEndRaise : b.backtrack();
                break;
            case kEndFrontNasal:
                b.bspush_ca_scan(kEndFrontY);
                step = kNasalI(b) ? kEndRaise : b.backtrack();
                break;
            case kEndFrontY:
                step = kY(b) ? kEndRaise : b.backtrack();
                break;
            case kEndRaise:  // ... and a front vowel there raises a low start.
                if (b.test_var_le(ga::F2_start, 999) != 0) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, ga::F2_start, 300);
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

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_o", kBackVowelFrame), &por_ph_o_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_c", kBackVowelFrame), &por_ph_c_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_u", kBackVowelFrame), &por_ph_u_steps>)

}  // namespace lorvana
