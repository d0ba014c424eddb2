// Rule module f61_26: the targets of the tap r ("cara", "prato", "porta").
// Its bandwidths follow the sonority around it, its F4 and F5 rise before a
// front vowel after an alveolar, and its formants take fixed values at a
// phrase edge. The amplitudes are drawn as a contour of two to four
// stretches: a cluster tap after an obstruent, a coda tap (fricated at a
// phrase end or before a voiceless consonant), a tap before a pause and a
// vowel-initial word, a tap before a front vowel; the linking tap of "mar
// azul" and the plain intervocalic tap leave the amplitudes to the generic
// writers. Its tilt comes from add_TL_to_trill, as for the strong r.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using namespace phone_tests;
using consonant_steps::pause_phone;
using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::kFixedOne;
using fixed_point::to_cell;
using fixed_point::whole_of;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_right_from;
using voice_settings::klatt_field;

constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kBreathiness = field_of(Stream::klatt, "breathi");

constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kAlveolar = value_of(Stream::phone, "place_of_artic", "alv");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kMid = value_of(Stream::phone, "place_of_artic", "mid");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kNameY = value_of(Stream::phone, "name", "y");

// ---- Tests of the phone at the scan ------------------------------------------------

bool sonorant_not_nasal(RuleBody& b) { return has(b, kSonority, kSonorant) && !has(b, kManner, kNasal) && passes(b); }
bool voiceless_obstruent(RuleBody& b) { return is_obstruent(b) && !has(b, kVoicing, kVoiced) && passes(b); }
bool voiced_obstruent(RuleBody& b) { return is_obstruent(b) && has(b, kVoicing, kVoiced) && passes(b); }
bool consonant_not_glide(RuleBody& b) { return has(b, kClass, kConsonant) && !has(b, kManner, kGlide) && passes(b); }
bool voiceless_not_y(RuleBody& b) {
    return a_phone(b) && !has(b, kVoicing, kVoiced) && !has(b, kName, kNameY) && passes(b);
}
bool front_or_y(RuleBody& b) { return (has(b, kBackness, kFront) || has(b, kName, kNameY)) && passes(b); }
bool front_of_place(RuleBody& b, std::uint8_t place) {
    return has(b, kPlace, place) && has(b, kBackness, kFront) && passes(b);
}

static_assert(whole_of(35000) == 3 && whole_of(-35000) == -3);
static_assert(whole_of(1002000) == 100 && whole_of(798000) == 79 && whole_of(366000) == 36);

// a / b of two whole numbers as a fixed-point value (fixed_div), to the
// nearest ten-thousandth.
static_assert(fixed_div(60 * 167, 100) == 1002000 && fixed_div(60 * 61, 100) == 366000);

// A fixed-point value times num / den, in the rules' fixed point.
constexpr std::int32_t fixed_ratio(std::int32_t value, std::int32_t num, std::int32_t den) {
    return fixed_div(fixed_mul(value, fixed_from_int(num)), fixed_from_int(den));
}

// ---- por_ph_r() ------------------------------------------------------------------

constexpr auto kTapFrame = frame(kShort, kShort, kShort, kFixed, kFixed, kFixed, kFixed, kPointer, kPointer,
                                 kPointer, kPointer, kPointer);
constexpr Local kHalfTilt = kTapFrame[0];  // the voice's extra tilt, halved
constexpr Local kAmp = kTapFrame[1];       // the amplitude of each writer call
constexpr Local kAhLevel = kTapFrame[2];   // aspiration of a breathy voice, else 0
constexpr Local kTa = kTapFrame[3];
constexpr Local kTb = kTapFrame[4];
constexpr Local kTc = kTapFrame[5];
constexpr Local kTd = kTapFrame[6];
constexpr Local kFound = kTapFrame[7];  // the gap before the tap, for anchored tests
// Positions of stretches that neither begin at the segment start nor end
// at its end: they stay null.
constexpr Local kNoPos1 = kTapFrame[8];
constexpr Local kNoPos2 = kTapFrame[9];
constexpr Local kNoPos3 = kTapFrame[10];
constexpr Local kNoPos4 = kTapFrame[11];

// Rightward from the gap before the tap (kFound), over the tap: the scan
// meets the phone after it.
bool over_the_tap(RuleBody& b) { return scan_right_from(b, Stream::phone, kFound) && passes(b); }

// One stretch of one track; each call stands alone, its answer is ignored.
void av(RuleBody& b, std::int32_t amp, Var from, Var to, Var from_pos, Var to_pos) {
    b.assign(kAmp, amp);
    b.call<"doAV">(kAmp, from, to, from_pos, to_pos);
}
void af(RuleBody& b, std::int32_t amp, Var from, Var to, Var from_pos, Var to_pos) {
    b.assign(kAmp, amp);
    b.call<"doAF">(kAmp, from, to, from_pos, to_pos);
}
void track(RuleBody& b, Var code, std::int32_t amp, Var from, Var to) {
    b.assign(kAmp, amp);
    b.call<"addStreamArraySsVal">(code, kAmp, from, to);
}

// t_a at a share of the segment, t_b just after it.
void split_at(RuleBody& b, std::int32_t num, std::int32_t den) {
    b.move_f(kTa, to_cell(std::int64_t{b.read_fixed(g::seg_start_time)} +
                          fixed_ratio(b.read_fixed(g::seg_duration), num, den)));
    b.move_f(kTb, b.read_fixed(kTa) + kFixedOne);
}

std::int32_t half_tilt(RuleBody& b) { return b.read(kHalfTilt); }

// The contour of a tap after an obstruent, or a coda tap: two stretches on
// each track, the first from the start to t_a, the second from t_b to the end.
struct TwoStretches {
    std::int32_t av_first, av_second, ah_first, ah_second;
};
void write_two(RuleBody& b, const TwoStretches& s) {
    av(b, s.av_first, g::seg_start_time, kTa, g::cur_phone_pos, kNoPos1);
    track(b, g::ah_track_code, s.ah_first, g::seg_start_time, kTa);
    av(b, s.av_second, kTb, g::seg_end_time, kNoPos2, g::next_phone_pos);
    track(b, g::ah_track_code, s.ah_second, kTb, g::seg_end_time);
    b.move_i(g::seg_av_done, 1);
    b.move_i(g::seg_ah_done, 1);
}
// A fricated coda: the frication rises at t_b.
void write_fricated(RuleBody& b, std::int32_t av_first, std::int32_t av_second, std::int32_t ah_first,
                    std::int32_t ah_second) {
    av(b, av_first, g::seg_start_time, kTa, g::cur_phone_pos, kNoPos1);
    track(b, g::ah_track_code, ah_first, g::seg_start_time, kTa);
    af(b, 0, g::seg_start_time, kTa, g::cur_phone_pos, kNoPos1);
    av(b, av_second, kTb, g::seg_end_time, kNoPos2, g::next_phone_pos);
    af(b, 55 - half_tilt(b), kTb, g::seg_end_time, kNoPos2, g::next_phone_pos);
    track(b, g::a3f_track_code, 65, kTb, g::seg_end_time);
    track(b, g::a4f_track_code, 45, kTb, g::seg_end_time);
    track(b, g::ah_track_code, ah_second, kTb, g::seg_end_time);
    b.move_i(g::seg_fric_done, 1);
    b.move_i(g::seg_av_done, 1);
    b.move_i(g::seg_ah_done, 1);
}

std::int32_t por_ph_r_steps(RuleBody& b) {
    constexpr Label kB3Anchor = 20;
    constexpr Label kB3 = 21;
    constexpr Label kB4 = 22;
    constexpr Label kHighAnchor = 23;
    constexpr Label kMidFront = 24;
    constexpr Label kMidAnchor = 25;
    constexpr Label kF4High = 26;
    constexpr Label kF4Mid = 27;
    constexpr Label kF4Other = 28;
    constexpr Label kCtxB = 30;
    constexpr Label kCoda = 31;
    constexpr Label kCodaAtPhrase = 32;
    constexpr Label kCodaC = 33;
    constexpr Label kCodaD = 34;
    constexpr Label kCtxF = 35;
    constexpr Label kCtxFBoundary = 36;
    constexpr Label kCtxFVowel = 37;
    constexpr Label kCtxG = 38;
    constexpr Label kCtxH = 39;
    constexpr Label kCtxI = 40;
    constexpr Label kWriteA = 41;
    constexpr Label kWriteB = 42;
    constexpr Label kWriteC = 43;
    constexpr Label kWriteD = 44;
    constexpr Label kWriteE = 45;
    constexpr Label kWriteF = 46;
    constexpr Label kWriteG = 47;
    constexpr Label kWriteH = 48;
    constexpr Label kCtxHPhone = 49;
    b.numeric_local(kHalfTilt);
    b.numeric_local(kAmp);
    b.numeric_local(kAhLevel);
    b.numeric_local(kTa);
    b.numeric_local(kTb);
    b.numeric_local(kTc);
    b.numeric_local(kTd);
    b.pointer_local(kFound);
    b.pointer_local(kNoPos1);
    b.pointer_local(kNoPos2);
    b.pointer_local(kNoPos3);
    b.pointer_local(kNoPos4);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Half the voice's extra tilt comes off the noise levels;
                     // a breathy voice aspirates some stretches.
                b.assign(kHalfTilt, whole_of(fixed_ratio(fixed_from_int(b.read(g::voice_tilt)), 5, 10)));
                b.assign(kAhLevel, klatt_field(b, kBreathiness) == 100 ? b.read(g::breathy_ah) : 0);
                step = 2;
                break;

            case 2:  // Between two sonorants that are not nasals B3 is
                     // narrow; anywhere else B4.
                b.starttest(kB4);
                step = phone_before(b) ? kB3Anchor : b.backtrack();
                break;
            case kB3Anchor:  // Anchored at the tap: no phone further left.
                b.savescptr(kB3Anchor, kFound);
                step = sonorant_not_nasal(b) && over_the_tap(b) && sonorant_not_nasal(b) ? kB3 : b.backtrack();
                break;
            case kB3:
                b.move_i(g::seg_b3, 100);
                step = 3;
                break;
            case kB4:
                b.move_i(g::seg_b4, 100);
                step = 3;
                break;

            case 3:  // F4 and F5 rise after an alveolar before a front vowel,
                     // most before a high one ("tri", "três").
                b.starttest(kMidFront);
                step = phone_before(b) ? kHighAnchor : b.backtrack();
                break;
            case kHighAnchor:
                b.savescptr(kHighAnchor, kFound);
                step = has_and_passes(b, kPlace, kAlveolar) && over_the_tap(b) && front_of_place(b, kHigh)
                           ? kF4High
                           : b.backtrack();
                break;
            case kMidFront:
                b.starttest(kF4Other);
                step = phone_before(b) ? kMidAnchor : b.backtrack();
                break;
            case kMidAnchor:
                b.savescptr(kMidAnchor, kFound);
                step = has_and_passes(b, kPlace, kAlveolar) && over_the_tap(b) && front_of_place(b, kMid)
                           ? kF4Mid
                           : b.backtrack();
                break;
            case kF4High:
                b.move_i(g::seg_f4_start, 3100);
                b.move_i(g::seg_f5_start, 3800);
                step = 4;
                break;
            case kF4Mid:
                b.move_i(g::seg_f4_start, 3000);
                b.move_i(g::seg_f5_start, 3700);
                step = 4;
                break;
            case kF4Other:
                b.move_i(g::seg_f4_start, 2900);
                b.move_i(g::seg_f5_start, 3600);
                step = 4;
                break;

            case 4:  // After y the tap starts high in F2 and F3.
                b.starttest(5);
                if (!phone_before(b) || !named_by(b, c::row_y)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_f2_start, 1700);
                b.move_i(g::seg_f3_start, 2450);
                step = 5;
                break;
            case 5:  // At the start of a phrase the start formants are fixed.
                b.starttest(6);
                if (!phone_before(b) || b.test_synch(6, 1, c::phrase_sync) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_f1_start, 450);
                b.move_i(g::seg_f2_start, 1250);
                b.move_i(g::seg_f3_start, 2100);
                step = 6;
                break;
            case 6:  // So are the end formants at the end of one.
                b.starttest(7);
                if (!phone_after(b) || b.test_synch(7, 1, c::phrase_sync) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_f1_end, 450);
                b.move_i(g::seg_f2_end, 1500);
                b.move_i(g::seg_f3_end, 2200);
                step = 7;
                break;

            case 7:  // The amplitude contour: after a voiceless obstruent
                     // ("prato") ...
                b.starttest(kCtxB);
                step = phone_before(b) && voiceless_obstruent(b) ? kWriteA : b.backtrack();
                break;
            case kCtxB:  // ... after a voiced one ("brato") ...
                b.starttest(kCoda);
                step = phone_before(b) && voiced_obstruent(b) ? kWriteB : b.backtrack();
                break;
            case kCoda:  // ... in a coda: before a consonant that is no glide
                         // ("porta", "carga") ...
                b.starttest(kCodaAtPhrase);
                step = phone_after(b) && consonant_not_glide(b) ? kCodaC : b.backtrack();
                break;
            case kCodaAtPhrase:  // ... or at the end of a phrase.
                b.starttest(kCtxF);
                step = phone_after(b) && b.test_synch(kCodaC, 1, c::phrase_sync) == 0
                           ? kCodaC
                           : b.backtrack();
                break;
            case kCodaC:  // A coda at a phrase end is fricated.
                b.starttest(kCodaD);
                step = phone_after(b) && b.test_synch(kWriteC, 1, c::phrase_sync) == 0
                           ? kWriteC
                           : b.backtrack();
                break;
            case kCodaD:  // So is one before a voiceless phone other than y.
                b.starttest(kWriteE);
                step = phone_after(b) && voiceless_not_y(b) ? kWriteD : b.backtrack();
                break;
            case kCtxF:  // A pause, then a word that begins with a vowel.
                b.starttest(kCtxG);
                step = phone_after(b) && pause_phone(b)
                           ? kCtxFBoundary
                           : b.backtrack();
                break;
            case kCtxFBoundary:
                step = b.test_synch(kCtxFVowel, 1, c::word_sync) == 0 ? kCtxFVowel : b.backtrack();
                break;
            case kCtxFVowel:
                step = has_and_passes(b, kClass, kVowel) ? kWriteF : b.backtrack();
                break;
            case kCtxG:  // Before a front vowel or y.
                b.starttest(kCtxH);
                step = phone_after(b) && front_or_y(b) ? kWriteG : b.backtrack();
                break;
            case kCtxH:  // The linking tap at a word end ("mar azul").
                b.starttest(kCtxI);
                step = phone_after(b) && b.test_synch(kCtxHPhone, 1, c::word_sync) == 0
                           ? kCtxHPhone
                           : b.backtrack();
                break;
            case kCtxHPhone:  // A phone follows the word boundary.
                step = a_phone(b) && passes(b) ? kWriteH : b.backtrack();
                break;
            case kCtxI:  // The intervocalic tap ("cara"): the generic writers.
                b.move_i(g::seg_av, 30);
                b.move_i(g::seg_ah, 20);
                step = 8;
                break;
            case kWriteH:
                b.move_i(g::seg_av, 25);
                b.move_i(g::seg_ah, 30);
                step = 8;
                break;
            case kWriteA:
                split_at(b, 6, 10);
                write_two(b, {45, 30, 50 - half_tilt(b), 40 - half_tilt(b)});
                step = 8;
                break;
            case kWriteB:
                split_at(b, 6, 10);
                write_two(b, {50, 30, b.read(kAhLevel), 20 - half_tilt(b)});
                step = 8;
                break;
            case kWriteC:
                split_at(b, 4, 10);
                write_fricated(b, 15, 25, 15, 20);
                step = 8;
                break;
            case kWriteD:
                split_at(b, 4, 10);
                write_fricated(b, 20, 40, 0, 0);
                step = 8;
                break;
            case kWriteE:
                split_at(b, 4, 10);
                write_two(b, {40, 50, 30 - half_tilt(b), b.read(kAhLevel)});
                step = 8;
                break;
            case kWriteF: {  // Three stretches with a gap before the last.
                const std::int32_t duration = b.read_fixed(g::seg_duration);
                split_at(b, 19, 100);
                b.move_f(kTc, to_cell(std::int64_t{b.read_fixed(kTb)} + fixed_ratio(duration, 13, 100)));
                b.move_f(kTd, to_cell(std::int64_t{b.read_fixed(kTc)} + fixed_ratio(duration, 625, 1000)));
                av(b, 20, g::seg_start_time, kTa, g::cur_phone_pos, kNoPos1);
                track(b, g::ah_track_code, 25 - half_tilt(b), g::seg_start_time, kTa);
                av(b, 35, kTb, kTc, kNoPos2, kNoPos3);
                track(b, g::ah_track_code, 45 - half_tilt(b), kTb, kTc);
                av(b, 5, kTd, g::seg_end_time, kNoPos4, g::next_phone_pos);
                track(b, g::ah_track_code, 35 - half_tilt(b), kTd, g::seg_end_time);
                b.move_i(g::seg_av_done, 1);
                b.move_i(g::seg_ah_done, 1);
                step = 8;
                break;
            }
            case kWriteG:  // One point of each in the middle.
                b.move_f(kTa, to_cell(std::int64_t{b.read_fixed(g::seg_start_time)} +
                                      fixed_ratio(b.read_fixed(g::seg_duration), 5, 10)));
                av(b, 30, kTa, kTa, kNoPos1, kNoPos2);
                track(b, g::ah_track_code, 20 - half_tilt(b), kTa, kTa);
                b.move_i(g::seg_av_done, 1);
                b.move_i(g::seg_ah_done, 1);
                step = 8;
                break;

            case 8:  // After a nasalized phone all four bandwidths widen
                     // (B4 narrows).
                b.starttest(9);
                if (!phone_before(b) || !has_and_passes(b, kNasality, kNasalized)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::seg_b1, whole_of(fixed_div(b.read(g::default_b1) * 167, 100)));
                b.assign(g::seg_b2, whole_of(fixed_div(b.read(g::default_b2) * 200, 100)));
                b.assign(g::seg_b3, whole_of(fixed_div(b.read(g::default_b3) * 133, 100)));
                b.assign(g::seg_b4, whole_of(fixed_div(b.read(g::default_b4) * 61, 100)));
                step = 9;
                break;
            case 9:
                b.call<"add_TL_to_trill">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_r", kTapFrame), &por_ph_r_steps>)

}  // namespace lorvana
