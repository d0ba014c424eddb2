// Rule module f61_29, the nasal vowels: the oral targets of i~, e~, a~, o~
// and u~. Each procedure stores the vowel's base formants and corrects them
// from the phones around it (the previous phone, the phone after the vowel
// or after the nucleus, a word or phrase boundary) and, for some, from the
// syllable's stress. The nasal pole, the amplitudes and the tilt are left to
// the common steps of por_vals; nothing here writes a track or a unit.
//
// A chain is a list of rules tried in order: each rule is a test whose
// alternative is the next rule, the first that holds applies its changes
// and ends the chain. The alternatives of one element (this phone or that
// one) are read one after the other on the same phone. Target arithmetic is
// 16-bit and unguarded: -1 and -2 are added to like any value.
#include <cstdint>
#include <type_traits>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
namespace v = constant::vowels;
using durations::fixed_from_int;
using durations::fixed_mul;

// Every procedure keeps to the vowel fence, the phrase: a scan's later
// steps do not cross a phrase boundary (its first step always may).
// judgement: vowel_fence the fence is set with its one stream (count 1),
// as the other vowel procedures set it; a count of 0 would fence nothing.
constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");

// A fixed value stored into a whole number: one ten-thousandth away from
// zero, then truncated.
constexpr std::int32_t rule_int(std::int32_t x) { return x >= 0 ? (x + 1) / 10000 : (x - 1) / 10000; }

// ---- Reads of the phone stream ---------------------------------------------
// Each starts a scan or tests the phone the scan meets next; a test that
// holds leaves the scan past that phone.

// The previous phone: a leftward scan from just before the vowel.
bool scan_previous(RuleBody& b) {
    b.lpta_loadp(g::phone_start_ptr);
    return b.setscan_l(Stream::phone) == 0;
}
// The phone after `from` (just after the vowel, or after the nucleus).
bool scan_next(RuleBody& b, Var from) {
    b.lpta_loadp(from);
    return b.setscan_r(Stream::phone) == 0;
}
// The last phone of the nucleus: a leftward scan from the nucleus end.
bool scan_last_of_nucleus(RuleBody& b) {
    b.lpta_loadp(g::nucleus_end);
    return b.setscan_l(Stream::phone) == 0;
}
// The phone is the one a name constant holds.
bool is(RuleBody& b, Constant phone) { return b.test_string_s(Stream::phone, 1, phone) == 0; }
// The phone has the value in the field.
bool has(RuleBody& b, std::uint8_t k, std::uint8_t value) {
    return b.testFldeq(Stream::phone, k, value) == 0 && b.advance_tok() == 0;
}
template <const char* Name>
bool named(RuleBody& b) {
    // The value as a template argument: clang 14 refuses this consteval call
    // on a template parameter anywhere else in a template's body.
    return has(b, kName, std::integral_constant<std::uint8_t, value_of(Stream::phone, "name", Name)>::value);
}
bool place(RuleBody& b, std::uint8_t value) { return has(b, kPlace, value); }
bool backness(RuleBody& b, std::uint8_t value) { return has(b, kBackness, value); }

constexpr std::uint8_t kLab = value_of(Stream::phone, "place_of_artic", "lab");
constexpr std::uint8_t kAlv = value_of(Stream::phone, "place_of_artic", "alv");
constexpr std::uint8_t kPal = value_of(Stream::phone, "place_of_artic", "pal");
constexpr std::uint8_t kVel = value_of(Stream::phone, "place_of_artic", "vel");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");

constexpr char kS[] = "S";
constexpr char kZ[] = "Z";
constexpr char kN[] = "N";
constexpr char kL[] = "l";
constexpr char kLy[] = "ly";
constexpr char kY[] = "y";
constexpr char kW[] = "w";
constexpr char kNasalW[] = "W";
constexpr char kI[] = "i";
constexpr char kU[] = "u";
constexpr char kA[] = "a";
constexpr char kPause[] = "#";

// Shared phone classes of the chains.
bool palatal_or_front(RuleBody& b) { return place(b, kPal) || backness(b, kFront); }
bool labial_or_back(RuleBody& b) { return place(b, kLab) || backness(b, kBack); }
bool the_r(RuleBody& b) { return is(b, v::tap_r) || is(b, v::strong_r); }
bool i_or_y(RuleBody& b) { return is(b, v::phone_i) || is(b, v::phone_y); }
bool w_or_u(RuleBody& b) { return is(b, v::phone_w) || is(b, v::phone_u); }
bool palatal_sonorant_or_i(RuleBody& b) {
    return is(b, v::phone_y) || is(b, v::phone_i) || is(b, v::palatal_nasal) || is(b, v::palatal_lateral) ||
           is(b, v::phone_nasal_y);
}

// ---- Target arithmetic -------------------------------------------------------

void put(RuleBody& b, Var target, std::int16_t value) { b.move_i(target, value); }
// += and -= on the 16-bit value, whatever it holds.
void add(RuleBody& b, Var target, std::int32_t amount) {
    b.assign(target, static_cast<std::int16_t>(b.read(target) + amount));
}
// Twice a word default, on the 16-bit value.
void twice(RuleBody& b, Var target, Var default_value) {
    b.assign(target, static_cast<std::int16_t>(2 * b.read(default_value)));
}

struct Target {
    Var variable;
    std::int16_t value;
};
void put_all(RuleBody& b, const Target* targets, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) put(b, targets[k].variable, targets[k].value);
}

// ---- Chains ------------------------------------------------------------------

// One rule of a chain: the phone it looks at (its scan started and the
// phone tested), and what it changes when it holds.
struct ChainRule {
    bool (*holds)(RuleBody&);
    void (*change)(RuleBody&);
};

// Rule `step - first` of `rules`: a test whose alternative is the next
// rule (after the last one, the step that follows the chain). The step
// to go to next.
template <std::size_t N>
Label chain_step(RuleBody& b, const ChainRule (&rules)[N], Label first, Label step) {
    const ChainRule& rule = rules[step - first];
    b.starttest(static_cast<Label>(step + 1));
    if (!rule.holds(b)) return b.backtrack();
    rule.change(b);
    return static_cast<Label>(first + N);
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
                put(b, g::F1_start, 350);
                put(b, g::F2_start, 2100);
                put(b, g::F3_start, 2600);
                if (b.read(g::syll_flag) == 0) {
                    put(b, g::F2_end, 2500);
                    put(b, g::F3_end, 2900);
                }
                b.starttest(kRightRule);
                if (!scan_previous(b) || !is(b, v::tap_r)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_start, -100);
                add(b, g::F3_start, -450);
                step = kRightRule;
                break;
            case kRightRule:  // Before a velar, F2 rises and F3 falls at the end.
                b.starttest(kNasalSettings);
                if (!scan_next(b, g::phone_end_ptr) || !place(b, kVel)) {
                    step = b.backtrack();
                    break;
                }
                // judgement: por_ph_i_nas an end value still at -1 holds the
                // start value, so the rule changes that value: F2 and F3 move
                // from their start towards the velar instead of getting an
                // end point at 99 Hz.
                if (b.read(g::F2_end) == -1) b.copyvar(g::F2_end, g::F2_start);
                if (b.read(g::F3_end) == -1) b.copyvar(g::F3_end, g::F3_start);
                add(b, g::F2_end, 100);
                add(b, g::F3_end, -300);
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
                b.lpta_loadp(g::phone_start_ptr);
                step = b.setscan_l(Stream::phone) == 0 ? kSaveStart : b.backtrack();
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
                b.lpta_loadp(kStartA);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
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
                step = b.advance_tok() == 0 ? kSaveLaterEnd : b.backtrack();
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
                put(b, g::F1_start, 350);
                put(b, g::F1_end, -1);
                if (scan_next(b, kEndB) && has(b, kClass, kConsonant)) {
                    put(b, g::F2_end, -2);
                    put(b, g::F3_end, -2);
                } else {
                    put(b, g::F2_end, -1);
                    put(b, g::F3_end, -1);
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
constexpr ChainRule kANasLeft[] = {
    {[](RuleBody& b) { return scan_previous(b) && palatal_sonorant_or_i(b); },
     [](RuleBody& b) { add(b, g::F2_start, 150); }},
    {[](RuleBody& b) { return scan_previous(b) && (named<kS>(b) || named<kZ>(b)); },
     [](RuleBody& b) { add(b, g::F2_start, 50); }},
    {[](RuleBody& b) { return scan_previous(b) && palatal_or_front(b); },
     [](RuleBody& b) { add(b, g::F2_start, 120); }},
    {[](RuleBody& b) { return scan_previous(b) && w_or_u(b); },
     [](RuleBody& b) { add(b, g::F2_start, -150); }},
    {[](RuleBody& b) { return scan_previous(b) && labial_or_back(b); },
     [](RuleBody& b) { add(b, g::F2_start, -200); }},
};

bool after_nucleus(RuleBody& b) { return scan_next(b, g::nucleus_end); }

// The F2 end from the phone after the nucleus.
constexpr ChainRule kANasRight[] = {
    {[](RuleBody& b) { return after_nucleus(b) && palatal_sonorant_or_i(b); },
     [](RuleBody& b) { add(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return after_nucleus(b) && (named<kS>(b) || named<kZ>(b)); },
     [](RuleBody& b) { add(b, g::F2_end, 50); }},
    {[](RuleBody& b) { return after_nucleus(b) && palatal_or_front(b); },
     [](RuleBody& b) { add(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return after_nucleus(b) && w_or_u(b); },
     [](RuleBody& b) { add(b, g::F2_end, -150); }},
    {[](RuleBody& b) { return after_nucleus(b) && place(b, kLab); },
     [](RuleBody& b) { add(b, g::F2_end, -200); }},
    {[](RuleBody& b) { return after_nucleus(b) && backness(b, kBack); },
     [](RuleBody& b) { add(b, g::F2_end, -100); }},
    {[](RuleBody& b) { return after_nucleus(b) && the_r(b) && (is(b, v::phone_y) || is(b, v::phone_i)); },
     [](RuleBody& b) { add(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return after_nucleus(b) && is(b, v::velar_k) && (named<kY>(b) || named<kI>(b)); },
     [](RuleBody& b) { add(b, g::F2_end, 150); }},
    {[](RuleBody& b) { return after_nucleus(b) && is(b, v::velar_k) && backness(b, kFront); },
     [](RuleBody& b) { add(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return after_nucleus(b) && named<kPause>(b); },
     [](RuleBody& b) { add(b, g::F2_end, -50); }},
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
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The base targets; F1 ends as it starts.
                put_all(b, kANasBase, sizeof(kANasBase) / sizeof(kANasBase[0]));
                step = kLeft;
                break;
            case 10: case 11: case 12: case 13: case 14:
                step = chain_step(b, kANasLeft, kLeft, step);
                break;
            case 15: case 16: case 17: case 18: case 19:
            case 20: case 21: case 22: case 23: case 24:
                step = chain_step(b, kANasRight, kRight, step);
                break;
            case kUnstressed:  // syll_flag 1: a lower F1; a short vowel
                               // also gets the final chain.
                if (b.read(g::syll_flag) != 1) return b.succeed();
                add(b, g::F1_start, -40);
                if (b.read_fixed(g::phone_duration) > kShortNasal) return b.succeed();
                // Before a vowel F2 and F3 run on into it.
                b.starttest(kPhraseInternal);
                if (!after_nucleus(b) || !has(b, kClass, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                put(b, g::F2_end, -2);
                put(b, g::F3_end, -2);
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
                    b.assign(g::F2_start, static_cast<std::int16_t>(rule_int(half + fixed_from_int(150))));
                    put(b, g::F2_end, -1);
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

std::int32_t por_ph_o_nas_steps(RuleBody& b) {
    // The left chain: L1, L2, the r with its sub-chain, L4.
    constexpr Label kL1 = 2, kL2 = 3, kL3 = 4, kL4 = 5;
    constexpr Label kL3a = 6, kL3b = 7, kL3c = 8, kL3cTest = 9, kL3cHolds = 10;
    // The right chain: R1, R2, R3, the r with its sub-chain, R5.
    constexpr Label kR1 = 20, kR2 = 21, kR3 = 22, kR4 = 23, kR5 = 24;
    constexpr Label kR4a = 25, kR4b = 26, kR4c = 27, kR4cTest = 28, kR4cHolds = 29;
    constexpr Label kDone = 30;
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The base targets, F4 included.
                put_all(b, kONasBase, sizeof(kONasBase) / sizeof(kONasBase[0]));
                step = kL1;
                break;
            case kL1:  // After i or y: F2 and F3 start higher.
                b.starttest(kL2);
                if (!scan_previous(b) || !i_or_y(b)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_start, 300);
                add(b, g::F3_start, 50);
                step = kR1;
                break;
            case kL2:  // After a palatal or a front vowel.
                b.starttest(kL3);
                if (!scan_previous(b) || !palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_start, 200);
                step = kR1;
                break;
            case kL3:  // After an r the phone before it decides, and the chain
                       // ends whatever it finds.
                b.starttest(kL4);
                if (!scan_previous(b) || !the_r(b)) {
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
                add(b, g::F2_start, 130);
                put(b, g::F3_start, -2);
                step = kR1;
                break;
            case kL3b:  // A front vowel or a palatal before the r.
                b.bspush_ca(kL3c);
                if (!palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_start, 30);
                put(b, g::F3_start, -2);
                step = kR1;
                break;
            case kL3c:  // Unless the vowel begins a word, F2 and F3 run in from
                        // the r.
                if (!scan_previous(b)) {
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
                put(b, g::F2_start, -2);
                put(b, g::F3_start, -2);
                step = kR1;
                break;
            case kL4:  // After an alveolar.
                b.starttest(kR1);
                if (!scan_previous(b) || !place(b, kAlv)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_start, 100);
                step = kR1;
                break;
            case kR1:  // Before a back rounded vowel or glide: F2 and F3 run on
                       // into it.
                b.starttest(kR2);
                if (!after_nucleus(b) || !(is(b, v::phone_w) || is(b, v::phone_nasal_w) || is(b, v::phone_u) ||
                                           is(b, v::phone_o) || is(b, v::phone_u_nasal))) {
                    step = b.backtrack();
                    break;
                }
                put(b, g::F2_end, -2);
                put(b, g::F3_end, -2);
                step = kDone;
                break;
            case kR2:  // Before i or y.
                b.starttest(kR3);
                if (!after_nucleus(b) || !i_or_y(b)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_end, 300);
                add(b, g::F3_end, 50);
                step = kDone;
                break;
            case kR3:  // Before a palatal or a front vowel.
                b.starttest(kR4);
                if (!after_nucleus(b) || !palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_end, 200);
                step = kDone;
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
                add(b, g::F2_end, 120);
                put(b, g::F3_end, -2);
                step = kDone;
                break;
            case kR4b:  // A front vowel or a palatal after the r.
                b.bspush_ca(kR4c);
                if (!palatal_or_front(b)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_end, 50);
                put(b, g::F3_end, -2);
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
                put(b, g::F2_end, -1);
                put(b, g::F3_end, -2);
                step = kDone;
                break;
            case kR5:  // Before an alveolar.
                b.starttest(kDone);
                if (!after_nucleus(b) || !place(b, kAlv)) {
                    step = b.backtrack();
                    break;
                }
                add(b, g::F2_end, 100);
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
constexpr ChainRule kUNasLeft[] = {
    {[](RuleBody& b) { return scan_previous(b) && i_or_y(b); },
     [](RuleBody& b) {
         add(b, g::F2_start, 200);
         add(b, g::F3_start, 100);
     }},
    {[](RuleBody& b) { return scan_previous(b) && (is(b, v::palatal_lateral) || is(b, v::palatal_nasal)); },
     [](RuleBody& b) {
         add(b, g::F2_start, 500);
         add(b, g::F3_start, 200);
     }},
    {[](RuleBody& b) { return scan_previous(b) && w_or_u(b); }, [](RuleBody& b) { add(b, g::F3_start, 400); }},
    {[](RuleBody& b) { return scan_previous(b) && labial_or_back(b); }, [](RuleBody&) {}},
    {[](RuleBody& b) { return scan_previous(b) && palatal_or_front(b); },
     [](RuleBody& b) {
         add(b, g::F2_start, 150);
         add(b, g::F3_start, -150);
     }},
    {[](RuleBody& b) { return scan_previous(b) && the_r(b); },
     [](RuleBody& b) {
         add(b, g::F1_start, 50);
         put(b, g::F3_start, -2);
         add(b, g::F2_start, 100);
     }},
    {[](RuleBody& b) { return scan_previous(b) && named<kL>(b); }, [](RuleBody& b) { add(b, g::F2_start, 250); }},
    {[](RuleBody& b) { return scan_previous(b) && (place(b, kAlv) || named<kA>(b)); },
     [](RuleBody& b) { add(b, g::F2_start, 80); }},
};

// The end targets from the phone after the nucleus (the last rule from the
// nucleus' own last phone).
constexpr ChainRule kUNasRight[] = {
    {[](RuleBody& b) { return after_nucleus(b) && place(b, kVel); },
     [](RuleBody& b) {
         add(b, g::F3_end, -100);
         add(b, g::F2_end, 100);
     }},
    {[](RuleBody& b) {
         return after_nucleus(b) && (named<kI>(b) || named<kY>(b) || named<kLy>(b) || named<kN>(b));
     },
     [](RuleBody& b) {
         add(b, g::F2_end, 200);
         add(b, g::F3_end, 100);
     }},
    {[](RuleBody& b) { return after_nucleus(b) && (named<kW>(b) || named<kU>(b) || named<kNasalW>(b)); },
     [](RuleBody& b) {
         add(b, g::F2_start, -50);
         add(b, g::F3_end, -100);
     }},
    {[](RuleBody& b) { return after_nucleus(b) && labial_or_back(b) && (named<kI>(b) || named<kY>(b)); },
     [](RuleBody& b) { add(b, g::F2_end, 50); }},
    {[](RuleBody& b) { return after_nucleus(b) && labial_or_back(b); }, [](RuleBody&) {}},
    {[](RuleBody& b) { return after_nucleus(b) && palatal_or_front(b); },
     [](RuleBody& b) { add(b, g::F2_end, 170); }},
    {[](RuleBody& b) { return after_nucleus(b) && the_r(b); },
     [](RuleBody& b) {
         put(b, g::F3_end, -2);
         add(b, g::F2_end, 50);
     }},
    {[](RuleBody& b) { return after_nucleus(b) && (place(b, kAlv) || named<kL>(b)); },
     [](RuleBody& b) { add(b, g::F2_end, 100); }},
    {[](RuleBody& b) { return after_nucleus(b) && is(b, v::phone_a); }, [](RuleBody& b) { add(b, g::F2_end, 50); }},
    {[](RuleBody& b) { return scan_last_of_nucleus(b) && is(b, v::nasal_glide); },
     [](RuleBody& b) { add(b, g::F2_end, -300); }},
};

std::int32_t por_ph_u_nas_steps(RuleBody& b) {
    constexpr Label kLeft = 10;
    constexpr Label kGlide = kLeft + 8;  // 18
    constexpr Label kRight = 20;
    constexpr Label kBandwidths = kRight + 10;  // 30
    b.fence(1, v::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The base targets. A word with no stress level starts
                     // from a fronter u; an unmarked syllable a little.
                put_all(b, kUNasBase, sizeof(kUNasBase) / sizeof(kUNasBase[0]));
                if (b.read(g::word_stress_level) < 0) {
                    put(b, g::F2_start, 1150);
                    put(b, g::F3_start, 2500);
                } else if (b.read(g::syll_stress_mark) == 0) {
                    add(b, g::F2_start, 100);
                    add(b, g::F3_start, 200);
                }
                step = kLeft;
                break;
            case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17:
                step = chain_step(b, kUNasLeft, kLeft, step);
                break;
            case kGlide:  // A nucleus closed by the nasal glide Y ends at 850,
                          // whatever follows it.
                b.starttest(kRight);
                if (!scan_last_of_nucleus(b) || !is(b, v::phone_nasal_y)) {
                    step = b.backtrack();
                    break;
                }
                put(b, g::F2_end, 850);
                step = kBandwidths;
                break;
            case 20: case 21: case 22: case 23: case 24:
            case 25: case 26: case 27: case 28: case 29:
                step = chain_step(b, kUNasRight, kRight, step);
                break;
            case kBandwidths:  // syll_flag 1: wider B1 and B2, a narrower B4.
                if (b.read(g::syll_flag) == 1) {
                    twice(b, g::B1_target, g::B1_default);
                    twice(b, g::B2_target, g::B2_default);
                    b.assign(g::B4_target,
                             static_cast<std::int16_t>(rule_int(fixed_mul(fixed_from_int(b.read(g::B4_default)), 5000))));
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
