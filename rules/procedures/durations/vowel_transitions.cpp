// Rule module f61_30, the transition out of a vowel: slow into a pause at a
// phrase end and between two i, quick between two like phones and into R,
// and otherwise by the vowel's backness and what follows it. An M that
// closes a nasal vowel shortens the transition on both of its sides.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kLabial = value_of(Stream::phone, "place_of_artic", "lab");
constexpr std::uint8_t kAlveolar = value_of(Stream::phone, "place_of_artic", "alv");
constexpr std::uint8_t kPalatal = value_of(Stream::phone, "place_of_artic", "pal");
constexpr std::uint8_t kVelar = value_of(Stream::phone, "place_of_artic", "vel");
constexpr std::uint8_t kLow = value_of(Stream::phone, "place_of_artic", "low");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kCentral = value_of(Stream::phone, "backness", "cent");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");

// Phones by name.
consteval std::uint8_t phone(const char* name) { return value_of(Stream::phone, "name", name); }
constexpr std::uint8_t kA = phone("a");
constexpr std::uint8_t kI = phone("i");
constexpr std::uint8_t kF = phone("f");
constexpr std::uint8_t kM = phone("M");
constexpr std::uint8_t kN = phone("N");
constexpr std::uint8_t kLy = phone("ly");
constexpr std::uint8_t kL = phone("l");
constexpr std::uint8_t kW = phone("w");
constexpr std::uint8_t kNasalU = phone("u~");
constexpr std::uint8_t kY = phone("y");
constexpr std::uint8_t kNasalY = phone("Y");
constexpr std::uint8_t kTap = phone("r");
constexpr std::uint8_t kStrongR = phone("R");

bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return b.testFldeq(Stream::phone, f, v) == 0; }
bool named(RuleBody& b, std::uint8_t v) { return has(b, kName, v); }
// A phone matches only when the scan can move past it.
bool passes(RuleBody& b) { return b.advance_tok() == 0; }
bool is(RuleBody& b, Constant string) { return b.test_string_s(Stream::phone, 1, string) == 0; }
// A fresh phone scan from a position, toward the phone after it or the
// phone before it.
bool after(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.setscan_r(Stream::phone) == 0;
}
bool before(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.setscan_l(Stream::phone) == 0;
}
// The phone before a position is there and is not low, and the phone after
// it is low.
// judgement: get_por_vow_trans_dur the negated tests of the rows (not a,
// not low, not i, not f) are plain reads of the field on a phone that is
// there: testFldeq changes nothing, so no alternatives block is needed to
// undo it.
bool into_low(RuleBody& b, Var at) {
    return before(b, at) && !has(b, kPlace, kLow) && passes(b) && after(b, at) && has(b, kPlace, kLow) && passes(b);
}
bool liquid_or_palatal_nasal(RuleBody& b) { return named(b, kN) || named(b, kLy) || named(b, kL); }

// One row of a list: its test, resumed at `next` when the row does not
// hold; when it holds the length is `ms` and the list is done (`done`).
template <typename Holds>
Label row(RuleBody& b, Var dur, Label next, Label done, std::int16_t ms, Holds holds) {
    b.starttest(next);
    if (!holds()) return b.backtrack();
    b.move_i(dur, ms);
    return done;
}

constexpr auto kVowTransFrame = frame(kShort, kPointer, token_of(Stream::phone));

std::int32_t get_por_vow_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kVowTransFrame[0];
    constexpr Local kContext = kVowTransFrame[1];
    constexpr Local kVowel = kVowTransFrame[2];
    const Var p = g::trans_point;
    const Var cx = kContext;
    constexpr Label kHiatus = 2;
    constexpr Label kSame = 3;
    constexpr Label kIntoTap = 4;
    constexpr Label kIntoR = 5;
    constexpr Label kBackVowel = 6;
    constexpr Label kFrontVowel = 7;
    constexpr Label kCentralVowel = 8;
    constexpr Label kB1 = 9;
    constexpr Label kB2 = 10;
    constexpr Label kB3 = 11;
    constexpr Label kB4 = 12;
    constexpr Label kB5 = 13;
    constexpr Label kB6 = 14;
    constexpr Label kB7 = 15;
    constexpr Label kB8 = 16;
    constexpr Label kF1 = 17;
    constexpr Label kF2 = 18;
    constexpr Label kF3 = 19;
    constexpr Label kF4 = 20;
    constexpr Label kF5 = 21;
    constexpr Label kF6 = 22;
    constexpr Label kC1 = 23;
    constexpr Label kC2 = 24;
    constexpr Label kC3 = 25;
    constexpr Label kC4 = 26;
    constexpr Label kAdjust = 27;
    constexpr Label kAfterClosure = 28;
    constexpr Label kDone = 29;
    constexpr Label kPassOn = 30;
    b.bind(kDur, 1);
    b.bind(kContext, 2);
    b.token_local(kVowel);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Into a pause at a phrase end the transition is slow.
                b.move_i(kDur, 30);
                b.starttest(kHiatus);
                if (!after(b, p) || b.test_synch(kPassOn, 1, c::trans_aspirated_k) != 0 || !is(b, c::trans_pause)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kDur, 60);
                step = kAdjust;
                break;
            case kHiatus:  // i i across the point.
                step = row(b, kDur, kSame, kAdjust, 75, [&] {
                    return before(b, p) && is(b, c::trans_hiatus_i) && after(b, p) && is(b, c::trans_hiatus_i);
                });
                break;
            case kSame:  // The same phone again, by name.
                b.starttest(kIntoTap);
                if (!before(b, p) || b.savetok(kVowel) != 0 || !after(b, p) ||
                    b.npush_fld(Stream::phone, kName) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_vf(field(kVowel, kName));
                if (b.if_testeq() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kDur, 10);
                step = kAdjust;
                break;
            case kIntoTap:  // Into r, past an M too, from any vowel but a.
                step = row(b, kDur, kIntoR, kAdjust, 50, [&] {
                    if (!before(b, p) || named(b, kA) || !passes(b) || !after(b, p)) return false;
                    return named(b, kTap) || (named(b, kM) && passes(b) && named(b, kTap));
                });
                break;
            case kIntoR:  // Into R.
                step = row(b, kDur, kBackVowel, kAdjust, 10, [&] { return after(b, p) && named(b, kStrongR); });
                break;
            case kBackVowel:  // Otherwise by the vowel's backness.
                b.starttest(kFrontVowel);
                step = before(b, p) && has(b, kBackness, kBack) ? kB1 : b.backtrack();
                break;
            case kFrontVowel:
                b.starttest(kCentralVowel);
                step = before(b, p) && has(b, kBackness, kFront) ? kF1 : b.backtrack();
                break;
            case kCentralVowel:
                b.starttest(kAdjust);
                step = before(b, p) && has(b, kBackness, kCentral) ? kC1 : b.backtrack();
                break;

            // A back vowel: what follows the context position.
            case kB1:  // A voiced alveolar.
                step = row(b, kDur, kB2, kAdjust, 60, [&] {
                    return after(b, cx) && has(b, kPlace, kAlveolar) && has(b, kVoicing, kVoiced);
                });
                break;
            case kB2:  // u~ or w.
                step = row(b, kDur, kB3, kAdjust, 75, [&] {
                    return after(b, cx) && (named(b, kNasalU) || named(b, kW));
                });
                break;
            case kB3:  // N, ly or l.
                step = row(b, kDur, kB4, kAdjust, 45, [&] { return after(b, cx) && liquid_or_palatal_nasal(b); });
                break;
            case kB4:  // A velar.
                step = row(b, kDur, kB5, kAdjust, 40, [&] { return after(b, cx) && has(b, kPlace, kVelar); });
                break;
            case kB5:  // y or Y.
                step = row(b, kDur, kB6, kAdjust, 75, [&] {
                    return after(b, cx) && (named(b, kY) || named(b, kNasalY));
                });
                break;
            case kB6:  // Another palatal or alveolar.
                step = row(b, kDur, kB7, kAdjust, 40, [&] {
                    return after(b, cx) && (has(b, kPlace, kPalatal) || has(b, kPlace, kAlveolar));
                });
                break;
            case kB7:  // A front vowel.
                step = row(b, kDur, kB8, kAdjust, 50, [&] { return after(b, cx) && has(b, kBackness, kFront); });
                break;
            case kB8:  // Into a low phone from one that is not.
                step = row(b, kDur, kAdjust, kAdjust, 50, [&] { return into_low(b, cx); });
                break;

            // A front vowel.
            case kF1:  // w.
                step = row(b, kDur, kF2, kAdjust, 75, [&] { return after(b, cx) && named(b, kW); });
                break;
            case kF2:  // A labial other than f.
                step = row(b, kDur, kF3, kAdjust, 40, [&] {
                    return after(b, cx) && has(b, kPlace, kLabial) && !named(b, kF) && passes(b);
                });
                break;
            case kF3:  // One of the front-context phones: ly, N, y, Y.
                step = row(b, kDur, kF4, kAdjust, 35, [&] {
                    return (after(b, cx) && is(b, c::trans_palatal_lateral)) ||
                           (after(b, cx) && is(b, c::trans_palatal_nasal)) ||
                           (after(b, cx) && is(b, c::trans_glide_y)) || (after(b, cx) && is(b, c::trans_nasal_glide_y));
                });
                break;
            case kF4:  // Into i from another phone.
                step = row(b, kDur, kF5, kAdjust, 50, [&] {
                    return before(b, cx) && !named(b, kI) && passes(b) && after(b, cx) && named(b, kI);
                });
                break;
            case kF5:  // A back vowel.
                step = row(b, kDur, kF6, kAdjust, 50, [&] { return after(b, cx) && has(b, kBackness, kBack); });
                break;
            case kF6:  // Into a low phone from one that is not.
                step = row(b, kDur, kAdjust, kAdjust, 50, [&] { return into_low(b, cx); });
                break;

            // A central vowel.
            case kC1:  // A front or back vowel.
                step = row(b, kDur, kC2, kAdjust, 50, [&] {
                    return after(b, cx) && (has(b, kBackness, kFront) || has(b, kBackness, kBack));
                });
                break;
            case kC2:  // A glide.
                step = row(b, kDur, kC3, kAdjust, 75, [&] { return after(b, cx) && has(b, kManner, kGlide); });
                break;
            case kC3:  // N, ly or l.
                step = row(b, kDur, kC4, kAdjust, 45, [&] { return after(b, cx) && liquid_or_palatal_nasal(b); });
                break;
            case kC4:  // A rhotic.
                step = row(b, kDur, kAdjust, kAdjust, 25, [&] {
                    return after(b, cx) && (named(b, kStrongR) || named(b, kTap));
                });
                break;

            case kAdjust:  // Before an M the transition is shorter ...
                b.starttest(kAfterClosure);
                if (!after(b, p) || !named(b, kM)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(kDur) > 42) {
                    b.assign(kDur, b.read(kDur) - 20);
                } else if (b.read(kDur) >= 33) {
                    b.assign(kDur, b.read(kDur) - 10);
                }
                step = kDone;
                break;
            case kAfterClosure:  // ... and after one it is short.
                b.starttest(kDone);
                if (!before(b, p) || !named(b, kM)) {
                    step = b.backtrack();
                    break;
                }
                if (b.read(kDur) > 42) {
                    b.move_i(kDur, 20);
                } else if (b.read(kDur) >= 33) {
                    b.move_i(kDur, 10);
                } else {
                    b.move_i(kDur, 1);
                }
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            case kPassOn:  // A later boundary is no other answer.
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("get_por_vow_trans_dur", kVowTransFrame), &get_por_vow_trans_dur_steps>)

}  // namespace lorvana
