// Rule module f61_29, the nasal vowels: the oral targets of i~, e~, a~, o~
// and u~. Each procedure stores the vowel's base formants and corrects them
// from the phones around it (the previous phone, the phone after the vowel
// or after the nucleus, a word or phrase boundary) and, for some, from the
// syllable's stress. The nasal pole, the amplitudes and the tilt are left to
// the common steps of por_vals; nothing here writes a track or a unit.
//
// A chain is an ordered rule list (rule_list.h): each rule is a test whose
// alternative is the next rule, the first that holds applies its changes
// and ends the chain. The alternatives of one element (this phone or that
// one) are read one after the other on the same phone. Target arithmetic is
// 16-bit and unguarded (add_to): -1 and -2 are added to like any value.
#include <cstddef>
#include <cstdint>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
namespace v = constant::vowels;
using namespace phone_tests;
using namespace rule_lists;
using cell_arithmetic::add_to;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::whole_of;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

// Every procedure keeps to the vowel fence, the phrase: a scan's later
// steps do not cross a phrase boundary (its first step always may).
// judgement: vowel_fence the fence is set with its one stream (count 1),
// as the other vowel procedures set it; a count of 0 would fence nothing.
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");

// ---- Reads of the phone stream ---------------------------------------------
// Each starts a scan or tests the phone the scan meets next; a test that
// holds leaves the scan past that phone. The previous phone is
// phone_before, the phone just after the vowel phone_after
// (phone_targets.h).

// The last phone of the nucleus: a leftward scan from the nucleus end.
bool scan_last_of_nucleus(RuleBody& b) { return scan_left_from(b, Stream::phone, g::nucleus_end); }
// The phone has the value in the field.
bool place_is(RuleBody& b, std::uint8_t value) { return has_and_passes(b, kPlace, value); }
bool backness_is(RuleBody& b, std::uint8_t value) { return has_and_passes(b, kBackness, value); }
bool name_is(RuleBody& b, std::uint8_t value) { return has_and_passes(b, kName, value); }

constexpr std::uint8_t kLab = value_of(Stream::phone, "place_of_artic", "lab");
constexpr std::uint8_t kAlv = value_of(Stream::phone, "place_of_artic", "alv");
constexpr std::uint8_t kPal = value_of(Stream::phone, "place_of_artic", "pal");
constexpr std::uint8_t kVel = value_of(Stream::phone, "place_of_artic", "vel");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");

constexpr std::uint8_t kS = phone("S");
constexpr std::uint8_t kZ = phone("Z");
constexpr std::uint8_t kN = phone("N");
constexpr std::uint8_t kL = phone("l");
constexpr std::uint8_t kLy = phone("ly");
constexpr std::uint8_t kY = phone("y");
constexpr std::uint8_t kW = phone("w");
constexpr std::uint8_t kNasalW = phone("W");
constexpr std::uint8_t kI = phone("i");
constexpr std::uint8_t kU = phone("u");
constexpr std::uint8_t kA = phone("a");
constexpr std::uint8_t kPause = phone("#");

// Shared phone classes of the chains.
bool palatal_or_front(RuleBody& b) { return place_is(b, kPal) || backness_is(b, kFront); }
bool labial_or_back(RuleBody& b) { return place_is(b, kLab) || backness_is(b, kBack); }
bool the_r(RuleBody& b) { return named_by(b, v::tap_r) || named_by(b, v::strong_r); }
bool i_or_y(RuleBody& b) { return named_by(b, v::phone_i) || named_by(b, v::phone_y); }
bool w_or_u(RuleBody& b) { return named_by(b, v::phone_w) || named_by(b, v::phone_u); }
bool s_or_z(RuleBody& b) { return name_is(b, kS) || name_is(b, kZ); }
bool palatal_sonorant_or_i(RuleBody& b) {
    return named_by(b, v::phone_y) || named_by(b, v::phone_i) || named_by(b, v::palatal_nasal) ||
           named_by(b, v::palatal_lateral) || named_by(b, v::phone_nasal_y);
}

// ---- Target arithmetic -------------------------------------------------------

// Twice a word default, on the 16-bit value.
void twice(RuleBody& b, Var target, Var default_value) {
    b.assign(target, static_cast<std::int16_t>(2 * b.read(default_value)));
}

struct Target {
    Var variable;
    std::int16_t value;
};
void put_all(RuleBody& b, const Target* targets, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) b.move_i(targets[k].variable, targets[k].value);
}

// ---- por_ph_i_nas ----------------------------------------------------------------

std::int32_t por_ph_i_nas_steps(RuleBody& b) {
    constexpr Label kRightRule = 2;
    constexpr Label kNasalSettings = 3;
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The base targets; a syllable with syll_flag 1 keeps its
                     // F2 and F3 ends at -1. Then the left rule: after the tap
                     // F2 and F3 start lower.
                b.move_i(g::F1_start, 350);
                b.move_i(g::F2_start, 2100);
                b.move_i(g::F3_start, 2600);
                if (b.read(g::syll_flag) == 0) {
                    b.move_i(g::F2_end, 2500);
                    b.move_i(g::F3_end, 2900);
                }
                b.starttest(kRightRule);
                if (!phone_before(b) || !named_by(b, v::tap_r)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_start, -100);
                add_to(b, g::F3_start, -450);
                step = kRightRule;
                break;
            case kRightRule:  // Before a velar, F2 rises and F3 falls at the end.
                b.starttest(kNasalSettings);
                if (!phone_after(b) || !place_is(b, kVel)) {
                    step = b.backtrack();
                    break;
                }
                // judgement: por_ph_i_nas an end value still at -1 holds the
                // start value, so the rule changes that value: F2 and F3 move
                // from their start towards the velar instead of getting an
                // end point at 99 Hz.
                if (b.read(g::F2_end) == -1) b.copyvar(g::F2_end, g::F2_start);
                if (b.read(g::F3_end) == -1) b.copyvar(g::F3_end, g::F3_start);
                add_to(b, g::F2_end, 100);
                add_to(b, g::F3_end, -300);
                step = kNasalSettings;
                break;
            case kNasalSettings:  // Wide bandwidths (B2 from the B1 default,
                                  // as the rule has it) and the zero above the pole.
                twice(b, g::B1_target, g::B1_default);
                twice(b, g::B2_target, g::B1_default);
                twice(b, g::B3_target, g::B3_default);
                b.assign(g::FNZ_target, static_cast<std::int16_t>(b.read(g::FNP_target) + 100));
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_e_nas ----------------------------------------------------------------

constexpr auto kENasFrame = frame(kPointer, kPointer);
constexpr Local kStartA = kENasFrame[0];  // where the vowel begins, at a word boundary
constexpr Local kEndB = kENasFrame[1];  // the word boundary after the vowel

const Target kENasBase[] = {
    {g::F1_start, 480}, {g::F1_end, 300}, {g::F2_start, 1850}, {g::F2_end, 2250},
    {g::F3_start, 2450}, {g::F3_end, 2650},
};

std::int32_t por_ph_e_nas_steps(RuleBody& b) {
    constexpr Label kBoundaryRule = 2;
    constexpr Label kSaveStart = 3;
    constexpr Label kStartsWord = 4;
    constexpr Label kOverVowel = 5;
    constexpr Label kSaveEnd = 6;
    constexpr Label kEndsWord = 7;
    constexpr Label kOneMore = 8;
    constexpr Label kSaveLaterEnd = 9;
    constexpr Label kLaterEndsWord = 10;
    constexpr Label kOneWord = 11;
    constexpr Label kBaseOnly = 12;
    b.pointer_local(kStartA);
    b.pointer_local(kEndB);
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The base targets and the zero just above the pole; only
                     // a syllable with syll_flag 1 looks further.
                put_all(b, kENasBase, sizeof(kENasBase) / sizeof(kENasBase[0]));
                b.assign(g::FNZ_target, static_cast<std::int16_t>(b.read(g::FNP_target) + 20));
                if (b.read(g::syll_flag) != 1) return b.succeed();
                step = kBoundaryRule;
                break;
            case kBoundaryRule:  // Does the vowel make up a word by itself, or
                                 // with one phone after it? Look left from
                                 // its start.
                b.starttest(kBaseOnly);
                step = phone_before(b) ? kSaveStart : b.backtrack();
                break;
            case kSaveStart:  // A: the vowel's start (retried at the next mark
                              // of the same gap).
                b.savescptr(kSaveStart, kStartA);
                step = kStartsWord;
                break;
            case kStartsWord:  // A word begins there.
                step = b.test_synch(kStartsWord, 1, v::word_sync) == 0 ? kOverVowel : b.backtrack();
                break;
            case kOverVowel:  // From A, step over the vowel; should the word
                              // not end there, one phone more is tried.
                if (!scan_right_from(b, Stream::phone, kStartA) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kOneMore);
                step = kSaveEnd;
                break;
            case kSaveEnd:  // B: right after the vowel.
                b.savescptr(kSaveEnd, kEndB);
                step = kEndsWord;
                break;
            case kEndsWord:
                step = b.test_synch(kEndsWord, 1, v::word_sync) == 0 ? kOneWord : b.backtrack();
                break;
            case kOneMore:  // Over the phone after the vowel.
                step = passes(b) ? kSaveLaterEnd : b.backtrack();
                break;
            case kSaveLaterEnd:  // B: after that phone.
                b.savescptr(kSaveLaterEnd, kEndB);
                step = kLaterEndsWord;
                break;
            case kLaterEndsWord:
                step = b.test_synch(kLaterEndsWord, 1, v::word_sync) == 0 ? kOneWord : b.backtrack();
                break;
            case kOneWord:  // A lower F1, held; F2 and F3 run on into a
                            // consonant after B, and are held otherwise.
                b.move_i(g::F1_start, 350);
                b.move_i(g::F1_end, -1);
                if (scan_right_from(b, Stream::phone, kEndB) && has_and_passes(b, kClass, kConsonant)) {
                    b.move_i(g::F2_end, -2);
                    b.move_i(g::F3_end, -2);
                } else {
                    b.move_i(g::F2_end, -1);
                    b.move_i(g::F3_end, -1);
                }
                return b.succeed();
            case kBaseOnly:  // No such word: the base targets stand.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_a_nas ----------------------------------------------------------------

const Target kANasBase[] = {
    {g::F1_start, 570}, {g::F2_start, 1380}, {g::F2_end, 1380}, {g::F3_start, 2400}, {g::F3_end, 2400},
};

// The F2 start from the previous phone.
constexpr ListRule kANasLeftRules[] = {
    {palatal_sonorant_or_i, [](RuleBody& b) { add_to(b, g::F2_start, 150); }},
    {s_or_z, [](RuleBody& b) { add_to(b, g::F2_start, 50); }},
    {palatal_or_front, [](RuleBody& b) { add_to(b, g::F2_start, 120); }},
    {w_or_u, [](RuleBody& b) { add_to(b, g::F2_start, -150); }},
    {labial_or_back, [](RuleBody& b) { add_to(b, g::F2_start, -200); }},
};

bool after_nucleus(RuleBody& b) { return scan_right_from(b, Stream::phone, g::nucleus_end); }

// The F2 end from the phone after the nucleus.
constexpr ListRule kANasRightRules[] = {
    {palatal_sonorant_or_i, [](RuleBody& b) { add_to(b, g::F2_end, 100); }},
    {s_or_z, [](RuleBody& b) { add_to(b, g::F2_end, 50); }},
    {palatal_or_front, [](RuleBody& b) { add_to(b, g::F2_end, 100); }},
    {w_or_u, [](RuleBody& b) { add_to(b, g::F2_end, -150); }},
    {[](RuleBody& b) { return place_is(b, kLab); },
     [](RuleBody& b) { add_to(b, g::F2_end, -200); }},
    {[](RuleBody& b) { return backness_is(b, kBack); },
     [](RuleBody& b) { add_to(b, g::F2_end, -100); }},
    {[](RuleBody& b) { return the_r(b) && (named_by(b, v::phone_y) || named_by(b, v::phone_i)); },
     [](RuleBody& b) { add_to(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return named_by(b, v::velar_k) && (name_is(b, kY) || name_is(b, kI)); },
     [](RuleBody& b) { add_to(b, g::F2_end, 150); }},
    {[](RuleBody& b) { return named_by(b, v::velar_k) && backness_is(b, kFront); },
     [](RuleBody& b) { add_to(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return name_is(b, kPause); },
     [](RuleBody& b) { add_to(b, g::F2_end, -50); }},
};

std::int32_t por_ph_a_nas_steps(RuleBody& b) {
    constexpr Label kLeft = 10;
    constexpr Label kRight = kLeft + 5;  // 15
    constexpr Label kUnstressed = kRight + 10;  // 25
    constexpr Label kPhraseInternal = 26;
    constexpr Label kInPhrase = 27;
    constexpr Label kFlattened = 28;
    constexpr Label kDone = 29;
    // At most 20 ms, in fixed point.
    constexpr std::int32_t kShortNasal = 200000;
    constexpr RuleList kLeftList = rule_list(kLeft, kANasLeftRules, kRight, phone_before);
    constexpr RuleList kRightList = rule_list(kRight, kANasRightRules, kUnstressed, after_nucleus);
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kLeftList, kRightList)) continue;
        switch (step) {
            case 1:  // The base targets; F1 ends as it starts.
                put_all(b, kANasBase, sizeof(kANasBase) / sizeof(kANasBase[0]));
                step = kLeft;
                break;
            case kUnstressed:  // syll_flag 1: a lower F1; a short vowel
                               // also gets the final chain.
                if (b.read(g::syll_flag) != 1) return b.succeed();
                add_to(b, g::F1_start, -40);
                if (b.read_fixed(g::phone_duration) > kShortNasal) return b.succeed();
                // Before a vowel F2 and F3 run on into it.
                b.starttest(kPhraseInternal);
                if (!after_nucleus(b) || !has_and_passes(b, kClass, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::F2_end, -2);
                b.move_i(g::F3_end, -2);
                step = kDone;
                break;
            case kPhraseInternal:  // At a phrase boundary nothing changes.
                b.starttest(kFlattened);
                step = after_nucleus(b) ? kInPhrase : b.backtrack();
                break;
            case kInPhrase:
                step = b.test_synch(kInPhrase, 1, v::phrase_sync) == 0 ? kDone : b.backtrack();
                break;
            case kFlattened:  // Elsewhere F2 is held at the mean of its targets,
                              // raised by 150; the mean drops a half.
                if (b.read(g::F2_start) > 0 && b.read(g::F2_end) > 0) {
                    const std::int32_t half = fixed_mul(fixed_from_int(b.read(g::F2_start) + b.read(g::F2_end)), 5000);
                    b.assign(g::F2_start, static_cast<std::int16_t>(whole_of(half + fixed_from_int(150))));
                    b.move_i(g::F2_end, -1);
                }
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_o_nas ----------------------------------------------------------------

const Target kONasBase[] = {
    {g::F1_start, 480},  {g::F1_end, 325},  {g::F2_start, 900},  {g::F2_end, 745},
    {g::F3_start, 2200}, {g::F3_end, 2800}, {g::F4_start, 3500}, {g::F4_end, 3400},
};

// R1 to R3 of the right chain: the phone after the nucleus.
constexpr ListRule kONasRightRules[] = {
    // Before a back rounded vowel or glide: F2 and F3 run on into it.
    {[](RuleBody& b) {
         return named_by(b, v::phone_w) || named_by(b, v::phone_nasal_w) || named_by(b, v::phone_u) ||
                named_by(b, v::phone_o) || named_by(b, v::phone_u_nasal);
     },
     [](RuleBody& b) {
         b.move_i(g::F2_end, -2);
         b.move_i(g::F3_end, -2);
     }},
    // Before i or y.
    {i_or_y,
     [](RuleBody& b) {
         add_to(b, g::F2_end, 300);
         add_to(b, g::F3_end, 50);
     }},
    // Before a palatal or a front vowel.
    {palatal_or_front, [](RuleBody& b) { add_to(b, g::F2_end, 200); }},
};

std::int32_t por_ph_o_nas_steps(RuleBody& b) {
    // The left chain: L1, L2, the r with its sub-chain, L4.
    constexpr Label kL1 = 2, kL2 = 3, kL3 = 4, kL4 = 5;
    constexpr Label kL3a = 6, kL3b = 7, kL3c = 8, kL3cTest = 9, kL3cHolds = 10;
    // The right chain: R1, R2, R3 (a rule list at labels 20 to 22), the r
    // with its sub-chain, R5.
    constexpr Label kR1 = 20, kR4 = 23, kR5 = 24;
    constexpr Label kR4a = 25, kR4b = 26, kR4c = 27, kR4cTest = 28, kR4cHolds = 29;
    constexpr Label kDone = 30;
    constexpr RuleList kRightFirst = rule_list(kR1, kONasRightRules, kDone, kR4, after_nucleus);
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kRightFirst)) continue;
        switch (step) {
            case 1:  // The base targets, F4 included.
                put_all(b, kONasBase, sizeof(kONasBase) / sizeof(kONasBase[0]));
                step = kL1;
                break;
            case kL1:  // After i or y: F2 and F3 start higher.
                b.starttest(kL2);
                if (!phone_before(b) || !i_or_y(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_start, 300);
                add_to(b, g::F3_start, 50);
                step = kR1;
                break;
            case kL2:  // After a palatal or a front vowel.
                b.starttest(kL3);
                if (!phone_before(b) || !palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_start, 200);
                step = kR1;
                break;
            case kL3:  // After an r the phone before it decides, and the chain
                       // ends whatever it finds.
                b.starttest(kL4);
                if (!phone_before(b) || !the_r(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca(kR1);
                b.bspush_ca_scan(kL3b);
                step = kL3a;
                break;
            case kL3a:  // i or y before the r.
                if (!i_or_y(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_start, 130);
                b.move_i(g::F3_start, -2);
                step = kR1;
                break;
            case kL3b:  // A front vowel or a palatal before the r.
                b.bspush_ca(kL3c);
                if (!palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_start, 30);
                b.move_i(g::F3_start, -2);
                step = kR1;
                break;
            case kL3c:  // Unless the vowel begins a word, F2 and F3 run in from
                        // the r.
                if (!phone_before(b)) {
                    step = kR1;
                    break;
                }
                b.bspush_ca_scan_boa(kL3cHolds);
                step = kL3cTest;
                break;
            case kL3cTest:  // A word boundary there: the whole rule fails.
                step = b.test_synch(kL3cTest, 1, v::word_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kL3cHolds:
                b.bspop_boa();
                b.move_i(g::F2_start, -2);
                b.move_i(g::F3_start, -2);
                step = kR1;
                break;
            case kL4:  // After an alveolar.
                b.starttest(kR1);
                if (!phone_before(b) || !place_is(b, kAlv)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_start, 100);
                step = kR1;
                break;
            case kR4:  // Before an r the phone after it decides, and the chain
                       // ends whatever it finds.
                b.starttest(kR5);
                if (!after_nucleus(b) || !the_r(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca(kDone);
                b.bspush_ca_scan(kR4b);
                step = kR4a;
                break;
            case kR4a:  // i or y after the r.
                if (!i_or_y(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_end, 120);
                b.move_i(g::F3_end, -2);
                step = kDone;
                break;
            case kR4b:  // A front vowel or a palatal after the r.
                b.bspush_ca(kR4c);
                if (!palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_end, 50);
                b.move_i(g::F3_end, -2);
                step = kDone;
                break;
            case kR4c:  // Unless a word ends after the nucleus, F2 is held and
                        // F3 runs on into the r.
                if (!after_nucleus(b)) {
                    step = kDone;
                    break;
                }
                b.bspush_ca_scan_boa(kR4cHolds);
                step = kR4cTest;
                break;
            case kR4cTest:  // A word boundary there: the whole rule fails.
                step = b.test_synch(kR4cTest, 1, v::word_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kR4cHolds:
                b.bspop_boa();
                b.move_i(g::F2_end, -1);
                b.move_i(g::F3_end, -2);
                step = kDone;
                break;
            case kR5:  // Before an alveolar.
                b.starttest(kDone);
                if (!after_nucleus(b) || !place_is(b, kAlv)) {
                    step = b.backtrack();
                    break;
                }
                add_to(b, g::F2_end, 100);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_u_nas ----------------------------------------------------------------

const Target kUNasBase[] = {
    {g::F1_start, 300},  {g::F1_end, 200},  {g::F2_start, 700},  {g::F2_end, 1150},
    {g::F3_start, 2300}, {g::F3_end, 2700}, {g::F4_start, 3300}, {g::F4_end, 3300},
};

// The start targets from the previous phone.
constexpr ListRule kUNasLeftRules[] = {
    {i_or_y,
     [](RuleBody& b) {
         add_to(b, g::F2_start, 200);
         add_to(b, g::F3_start, 100);
     }},
    {[](RuleBody& b) { return named_by(b, v::palatal_lateral) || named_by(b, v::palatal_nasal); },
     [](RuleBody& b) {
         add_to(b, g::F2_start, 500);
         add_to(b, g::F3_start, 200);
     }},
    {w_or_u, [](RuleBody& b) { add_to(b, g::F3_start, 400); }},
    {labial_or_back, [](RuleBody&) {}},
    {palatal_or_front,
     [](RuleBody& b) {
         add_to(b, g::F2_start, 150);
         add_to(b, g::F3_start, -150);
     }},
    {the_r,
     [](RuleBody& b) {
         add_to(b, g::F1_start, 50);
         b.move_i(g::F3_start, -2);
         add_to(b, g::F2_start, 100);
     }},
    {[](RuleBody& b) { return name_is(b, kL); }, [](RuleBody& b) { add_to(b, g::F2_start, 250); }},
    {[](RuleBody& b) { return place_is(b, kAlv) || name_is(b, kA); },
     [](RuleBody& b) { add_to(b, g::F2_start, 80); }},
};

// The end targets from the phone after the nucleus (the last rule from the
// nucleus' own last phone).
constexpr ListRule kUNasRightRules[] = {
    {[](RuleBody& b) { return after_nucleus(b) && place_is(b, kVel); },
     [](RuleBody& b) {
         add_to(b, g::F3_end, -100);
         add_to(b, g::F2_end, 100);
     }},
    {[](RuleBody& b) {
         return after_nucleus(b) && (name_is(b, kI) || name_is(b, kY) || name_is(b, kLy) || name_is(b, kN));
     },
     [](RuleBody& b) {
         add_to(b, g::F2_end, 200);
         add_to(b, g::F3_end, 100);
     }},
    {[](RuleBody& b) { return after_nucleus(b) && (name_is(b, kW) || name_is(b, kU) || name_is(b, kNasalW)); },
     [](RuleBody& b) {
         add_to(b, g::F2_start, -50);
         add_to(b, g::F3_end, -100);
     }},
    {[](RuleBody& b) { return after_nucleus(b) && labial_or_back(b) && (name_is(b, kI) || name_is(b, kY)); },
     [](RuleBody& b) { add_to(b, g::F2_end, 50); }},
    {[](RuleBody& b) { return after_nucleus(b) && labial_or_back(b); }, [](RuleBody&) {}},
    {[](RuleBody& b) { return after_nucleus(b) && palatal_or_front(b); },
     [](RuleBody& b) { add_to(b, g::F2_end, 170); }},
    {[](RuleBody& b) { return after_nucleus(b) && the_r(b); },
     [](RuleBody& b) {
         b.move_i(g::F3_end, -2);
         add_to(b, g::F2_end, 50);
     }},
    {[](RuleBody& b) { return after_nucleus(b) && (place_is(b, kAlv) || name_is(b, kL)); },
     [](RuleBody& b) { add_to(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return after_nucleus(b) && named_by(b, v::phone_a); },
     [](RuleBody& b) { add_to(b, g::F2_end, 50); }},
    {[](RuleBody& b) { return scan_last_of_nucleus(b) && named_by(b, v::nasal_glide); },
     [](RuleBody& b) { add_to(b, g::F2_end, -300); }},
};

std::int32_t por_ph_u_nas_steps(RuleBody& b) {
    constexpr Label kLeft = 10;
    constexpr Label kGlide = kLeft + 8;  // 18
    constexpr Label kRight = 20;
    constexpr Label kBandwidths = kRight + 10;  // 30
    constexpr RuleList kLeftList = rule_list(kLeft, kUNasLeftRules, kGlide, phone_before);
    constexpr RuleList kRightList = rule_list(kRight, kUNasRightRules, kBandwidths);
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kLeftList, kRightList)) continue;
        switch (step) {
            case 1:  // The base targets. A word with no stress level starts
                     // from a fronter u; an unmarked syllable a little.
                put_all(b, kUNasBase, sizeof(kUNasBase) / sizeof(kUNasBase[0]));
                if (b.read(g::word_stress_level) < 0) {
                    b.move_i(g::F2_start, 1150);
                    b.move_i(g::F3_start, 2500);
                } else if (b.read(g::syll_stress_mark) == 0) {
                    add_to(b, g::F2_start, 100);
                    add_to(b, g::F3_start, 200);
                }
                step = kLeft;
                break;
            case kGlide:  // A nucleus closed by the nasal glide Y ends at 850,
                          // whatever follows it.
                b.starttest(kRight);
                if (!scan_last_of_nucleus(b) || !named_by(b, v::phone_nasal_y)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::F2_end, 850);
                step = kBandwidths;
                break;
            case kBandwidths:  // syll_flag 1: wider B1 and B2, a narrower B4.
                if (b.read(g::syll_flag) == 1) {
                    twice(b, g::B1_target, g::B1_default);
                    twice(b, g::B2_target, g::B2_default);
                    b.assign(g::B4_target,
                             static_cast<std::int16_t>(whole_of(fixed_mul(fixed_from_int(b.read(g::B4_default)), 5000))));
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_i_nas", kNoLocals), &por_ph_i_nas_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_e_nas", kENasFrame), &por_ph_e_nas_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_a_nas", kNoLocals), &por_ph_a_nas_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_o_nas", kNoLocals), &por_ph_o_nas_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_u_nas", kNoLocals), &por_ph_u_nas_steps>)

}  // namespace lorvana
