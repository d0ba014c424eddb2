// Rule module f61_30, the transitions out of stops, fricatives and nasals:
// the two phones that meet at `trans_point` decide, the first row that
// fits wins, and the labials and alveolars have short lists of their own.
// Also the three-phone cluster test that every transition rule asks first.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/durations/transition_scans.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace durations;
using namespace phone_tests;
namespace c = constant::durations;

constexpr std::uint8_t kFric = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kLabial = value_of(Stream::phone, "place_of_artic", "lab");
constexpr std::uint8_t kAlveolar = value_of(Stream::phone, "place_of_artic", "alv");
constexpr std::uint8_t kVelar = value_of(Stream::phone, "place_of_artic", "vel");
constexpr std::uint8_t kLow = value_of(Stream::phone, "place_of_artic", "low");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kNameE = value_of(Stream::phone, "name", "e");
constexpr std::uint8_t kNameF = value_of(Stream::phone, "name", "f");
constexpr std::uint8_t kNameM = value_of(Stream::phone, "name", "m");
constexpr std::uint8_t kNameU = value_of(Stream::phone, "name", "u");
constexpr std::uint8_t kNameW = value_of(Stream::phone, "name", "w");

// get_por_obstr_trans_dur: the length, then the phone before the point
// (the same-name row).
constexpr auto kObstrFrame = frame(kShort, token_of(Stream::phone));

std::int32_t get_por_obstr_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kObstrFrame[0];
    constexpr Local kBefore = kObstrFrame[1];
    constexpr Label kSame = 2;
    constexpr Label kStopCluster = 3;
    constexpr Label kStopIntoFric = 4;
    constexpr Label kStopIntoNasal = 5;
    constexpr Label kIntoStop = 6;
    constexpr Label kContinuants = 7;
    constexpr Label kBeforeNasal = 8;
    constexpr Label kContinuantAfter = 9;
    constexpr Label kAfterNasal = 10;
    constexpr Label kStopPause = 11;
    constexpr Label kPause = 12;
    constexpr Label kVoicelessGlide = 13;
    constexpr Label kRhotic = 15;
    constexpr Label kStrongRhotic = 16;
    constexpr Label kIntoLow = 17;
    constexpr Label kGlideY = 19;
    constexpr Label kInWord = 20;
    constexpr Label kLabialList = 21;
    constexpr Label kA1 = 22;
    constexpr Label kA2 = 25;
    constexpr Label kA3 = 27;
    constexpr Label kA3U = 28;
    constexpr Label kAlveolarList = 29;
    constexpr Label kB1 = 30;
    constexpr Label kB2 = 31;
    constexpr Label kB2U = 32;
    constexpr Label kB3 = 33;
    constexpr Label kVelarVowel = 34;
    constexpr Label kDur1 = 40;
    constexpr Label kDur10 = 41;
    constexpr Label kDur15 = 42;
    constexpr Label kDur25 = 43;
    constexpr Label kDur35 = 44;
    constexpr Label kDur40 = 45;
    constexpr Label kDur50 = 46;
    constexpr Label kDone = 47;
    b.bind(kDur, 1);
    b.token_local(kBefore);
    b.no_fence();
    // judgement: get_por_obstr_trans_dur the same-name row takes the phone before from a
    // rightward scan (savetok reads the token left of it), so it needs no pointer local.
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // 30 unless a row says otherwise.
                b.move_i(kDur, 30);
                b.call<"three_cluster">(global::durations::trans_point);
                step = kSame;
                break;
            case kSame:  // The same phone on both sides (a geminate): 1.
                b.starttest(kStopCluster);
                if (!scan_after(b) || b.savetok(kBefore) != 0 ||
                    b.npush_fld(Stream::phone, kName) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_vf(field(kBefore, kName));
                step = b.if_testeq() == 0 ? kDur1 : b.backtrack();
                break;
            case kStopCluster:  // A stop into a stop, fricative or nasal: 1.
                b.starttest(kIntoStop);
                if (!scan_before_point(b) || !has(b, kManner, kStop) || !scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kStopIntoFric);
                step = when_phone(b, kManner, kStop, kDur1);
                break;
            case kStopIntoFric:
                b.bspush_ca_scan(kStopIntoNasal);
                step = when_phone(b, kManner, kFric, kDur1);
                break;
            case kStopIntoNasal:
                step = when_phone(b, kManner, kNasal, kDur1);
                break;
            case kIntoStop:  // Anything into a stop: 1.
                b.starttest(kContinuants);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kManner, kStop, kDur1);
                break;
            case kContinuants:  // A fricative or nasal into another one: 15.
                b.starttest(kStopPause);
                if (!scan_before_point(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kBeforeNasal);
                step = when_phone(b, kManner, kFric, kContinuantAfter);
                break;
            case kBeforeNasal:
                step = when_phone(b, kManner, kNasal, kContinuantAfter);
                break;
            case kContinuantAfter:
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kAfterNasal);
                step = when_phone(b, kManner, kFric, kDur15);
                break;
            case kAfterNasal:
                step = when_phone(b, kManner, kNasal, kDur15);
                break;
            case kStopPause:  // A stop before a pause: 15 ...
                b.starttest(kPause);
                step = !scan_before_point(b) || !has(b, kManner, kStop) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone_is(b, c::trans_pause, kDur15);
                break;
            case kPause:  // ... anything else before one: 50.
                step = scan_after(b) && named_by(b, c::trans_pause) ? kDur50 : kVoicelessGlide;
                break;
            case kVoicelessGlide:  // A voiceless phone into a w (qu): 10.
                b.starttest(kRhotic);
                // judgement: get_por_obstr_trans_dur negated elements are plain reads (phone_tests.h)
                step = !scan_before_point(b) || has(b, kVoicing, kVoiced) || !passes(b) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone_is(b, c::trans_glide_w, kDur10);
                break;
            case kRhotic:  // Into a tap or a strong R: 10.
                b.starttest(kIntoLow);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kStrongRhotic);
                step = when_phone_is(b, c::trans_tap, kDur10);
                break;
            case kStrongRhotic:
                step = when_phone_is(b, c::trans_strong_r, kDur10);
                break;
            case kIntoLow:  // A non-labial into a low vowel: 40.
                b.starttest(kGlideY);
                step = !scan_before_point(b) || has(b, kPlace, kLabial) || !passes(b) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone(b, kPlace, kLow, kDur40);
                break;
            case kGlideY:  // Into a y inside a word: 15.
                b.starttest(kLabialList);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kInWord);
                step = b.test_synch(kInWord, 1, c::trans_word_sync_s) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kInWord:
                b.bspop_boa();
                step = when_phone_is(b, c::trans_glide_y, kDur15);
                break;
            case kLabialList:  // A labial: its own list, nothing after it.
                b.starttest(kAlveolarList);
                step = !scan_before_point(b) ? b.backtrack() : when_phone(b, kPlace, kLabial, kA1);
                break;
            case kA1:  // Neither f nor m, into a front vowel: 40.
                b.starttest(kA2);
                step = !scan_before_point(b) || named(b, kNameF) || named(b, kNameM) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone(b, kBackness, kFront, kDur40);
                break;
            case kA2:  // Not m, into a rounded vowel: 25.
                b.starttest(kA3);
                step = !scan_before_point(b) || named(b, kNameM) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone_is(b, c::trans_rounded_o, kDur25);
                break;
            case kA3:  // Into w or u: 25; else 30.
                b.starttest(kDone);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kA3U);
                step = when_phone(b, kName, kNameW, kDur25);
                break;
            case kA3U:
                step = when_phone(b, kName, kNameU, kDur25);
                break;
            case kAlveolarList:  // An alveolar: its own list, nothing after it.
                b.starttest(kVelarVowel);
                step = !scan_before_point(b) ? b.backtrack() : when_phone(b, kPlace, kAlveolar, kB1);
                break;
            case kB1:  // Into e: 40.
                b.starttest(kB2);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kName, kNameE, kDur40);
                break;
            case kB2:  // Into w or u: 50.
                b.starttest(kB3);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kB2U);
                step = when_phone(b, kName, kNameW, kDur50);
                break;
            case kB2U:
                step = when_phone(b, kName, kNameU, kDur50);
                break;
            case kB3:  // Into another back vowel: 40; else 30.
                b.starttest(kDone);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kBackness, kBack, kDur40);
                break;
            case kVelarVowel:  // A velar into a vowel: 35; else 30.
                b.starttest(kDone);
                step = !scan_before_point(b) || !has(b, kPlace, kVelar) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone(b, kClass, kVowel, kDur35);
                break;
            case kDur1:
                b.move_i(kDur, 1);
                step = kDone;
                break;
            case kDur10:
                b.move_i(kDur, 10);
                step = kDone;
                break;
            case kDur15:
                b.move_i(kDur, 15);
                step = kDone;
                break;
            case kDur25:
                b.move_i(kDur, 25);
                step = kDone;
                break;
            case kDur35:
                b.move_i(kDur, 35);
                step = kDone;
                break;
            case kDur40:
                b.move_i(kDur, 40);
                step = kDone;
                break;
            case kDur50:
                b.move_i(kDur, 50);
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// three_cluster: the place asked about, and a pointer it never sets.
constexpr auto kThreeClusterFrame = frame(kPointer, kPointer);

std::int32_t three_cluster_steps(RuleBody& b) {
    constexpr Local kPosition = kThreeClusterFrame[0];
    constexpr Local kUnused = kThreeClusterFrame[1];
    b.bind(kPosition, 1);
    b.pointer_local(kUnused);
    b.no_fence();
    // No cluster of three is ever recognised: every caller goes on with its
    // own rows.
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("get_por_obstr_trans_dur", kObstrFrame), &get_por_obstr_trans_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("three_cluster", kThreeClusterFrame), &three_cluster_steps>)

}  // namespace lorvana
