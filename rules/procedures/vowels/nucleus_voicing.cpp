// Rule module f61_29: the voicing amplitude of a syllable nucleus and the
// tilt of the nasal vowels i~ and u~. The nucleus gets a level by its
// vowel and an end a little lower; phrase-final and word-final syllables
// and unstressed one-syllable words are weaker; a female voice caps its
// nasal vowels, and a breathy voice caps every nucleus.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::acoustics;
namespace c = constant::vowels;
using namespace phone_tests;
using namespace rule_lists;
using fixed_point::fixed_div;
using fixed_point::fixed_from_int;
using fixed_point::kFixedOne;
using fixed_point::to_short;
using fixed_point::whole_of;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using voice_settings::female_voice;
using voice_settings::klatt_field;

constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kLow = value_of(Stream::phone, "place_of_artic", "low");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kVoiceless = value_of(Stream::phone, "voicing", "~voic");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kEpenthetic = value_of(Stream::phone, "diaph_ghost", "epen");
constexpr std::uint8_t kStressMark = field_of(Stream::syllable, "name");
constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");

// The amplitude arithmetic is 16-bit (to_short).

// Both nucleus levels moved by the given amounts (dB).
void shift_levels(RuleBody& b, std::int32_t start, std::int32_t end) {
    b.assign(g::nuc_AV_start, to_short(b.read(g::nuc_AV_start) + start));
    b.assign(g::nuc_AV_end, to_short(b.read(g::nuc_AV_end) + end));
}

// The nucleus's base level.
template <std::int16_t Level>
void base_level(RuleBody& b) {
    b.move_i(g::nuc_AV_start, Level);
}
Label shifted(RuleBody& b, std::int32_t start, std::int32_t end, Label next) {
    shift_levels(b, start, end);
    return next;
}

// The scans below hold or fail under the caller's test.

// Is the phone a scan from `from` meets first the phone of `name`?
bool first_phone_is(RuleBody& b, Var from, bool leftward, Constant name) {
    const bool scan = leftward ? scan_left_from(b, Stream::phone, from) : scan_right_from(b, Stream::phone, from);
    return scan && named_by(b, name);
}

// Does the first phone a scan from `from` meets have the field value?
bool first_phone_has(RuleBody& b, Var from, bool leftward, std::uint8_t field_number, std::uint8_t value) {
    const bool scan = leftward ? scan_left_from(b, Stream::phone, from) : scan_right_from(b, Stream::phone, from);
    return scan && has_and_passes(b, field_number, value);
}

// The nucleus phone is the first after nucleus_start.
bool nucleus_is(RuleBody& b, Constant name) { return first_phone_is(b, g::nucleus_start, false, name); }
bool nucleus_has(RuleBody& b, std::uint8_t field_number, std::uint8_t value) {
    return first_phone_has(b, g::nucleus_start, false, field_number, value);
}

// A consonant of the given voicing right before a high nucleus.
bool onset_before_high(RuleBody& b, std::uint8_t voicing) {
    return first_phone_has(b, g::nucleus_start, true, kVoicing, voicing) && nucleus_has(b, kPlace, kHigh);
}

// Is the phone right after the nucleus phone the phone of `name`?
bool after_nucleus_phone_is(RuleBody& b, Constant name) {
    return scan_right_from(b, Stream::phone, g::nucleus_start) && passes(b) && named_by(b, name);
}

// ---- get_por_nuc_AV() -------------------------------------------------------------

constexpr auto kNucAVFrame = frame(kShort);

// The base level of a full vowel, by the vowel (o or c alike).
constexpr ListRule kBaseLevelRules[] = {
    {[](RuleBody& b) { return nucleus_is(b, c::phone_a_nasal); }, &base_level<55>},
    {[](RuleBody& b) { return nucleus_is(b, c::phone_o) || nucleus_is(b, c::phone_open_o); }, &base_level<54>},
    {[](RuleBody& b) { return nucleus_has(b, kPlace, kLow); }, &base_level<53>},
    {[](RuleBody& b) { return nucleus_is(b, c::phone_open_e); }, &base_level<54>},
    {[](RuleBody& b) { return nucleus_is(b, c::phone_u); }, &base_level<57>},
    {[](RuleBody& b) { return nucleus_is(b, c::phone_u_nasal); }, &base_level<58>},
    {[](RuleBody& b) { return nucleus_is(b, c::phone_i_nasal); }, &base_level<58>},
};

std::int32_t get_por_nuc_AV_steps(RuleBody& b) {
    constexpr Local kLimit = kNucAVFrame[0];
    constexpr Label kEpentheticPair = 2;
    constexpr Label kEpentheticAlone = 3;
    constexpr Label kNasalA = 4;  // the base levels by the vowel: labels 4 .. 10
    constexpr Label kOtherVowel = 11;
    constexpr Label kEndLevel = 12;
    constexpr Label kClosedBefore = 13;
    constexpr Label kClosedOther = 14;
    constexpr Label kOpenEnd = 15;
    constexpr Label kPosition = 16;
    constexpr Label kFinalVoiceless = 17;
    constexpr Label kFinalVoiced = 18;
    constexpr Label kFinalOther = 19;
    constexpr Label kWordFinal = 20;
    constexpr Label kEdgeVoiceless = 21;
    constexpr Label kEdgeVoiced = 22;
    constexpr Label kEdgeOther = 23;
    constexpr Label kInnerVoiced = 24;
    constexpr Label kInnerOther = 25;
    constexpr Label kOneSyllable = 26;
    constexpr Label kFemale = 27;
    constexpr Label kNasalCap = 28;
    constexpr Label kHead = 29;
    constexpr Label kMidline = 30;
    constexpr Label kBreathiness = 31;
    constexpr RuleList kBaseLevels = rule_list(kNasalA, kBaseLevelRules, kEndLevel, kOtherVowel, nullptr);
    b.numeric_local(kLimit);
    b.fence(1, c::vowel_fence);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kBaseLevels)) continue;
        switch (step) {
            case 1:  // An epenthetic vowel is weaker than a full one.
                b.move_i(g::nuc_AV_end, 0);
                b.starttest(kNasalA);
                step = nucleus_has(b, kGhost, kEpenthetic) ? kEpentheticPair : b.backtrack();
                break;
            case kEpentheticPair:  // Weakest between p or k and t or s
                                   // (apto, pacto).
                b.starttest(kEpentheticAlone);
                if (!(first_phone_is(b, g::nucleus_start, true, c::left_p) ||
                      first_phone_is(b, g::nucleus_start, true, c::left_k)) ||
                    !(after_nucleus_phone_is(b, c::right_t) || after_nucleus_phone_is(b, c::right_s))) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::nuc_AV_start, 45);
                b.move_i(g::nuc_AV_end, 45);
                step = kEndLevel;
                break;
            case kEpentheticAlone:  // Otherwise by the syllable's stress.
                b.move_i(g::nuc_AV_start, b.read(g::syll_stress) < 2 ? 54 : 50);
                step = kEndLevel;
                break;
            case kOtherVowel:  // Any other nucleus, or none to be seen.
                b.move_i(g::nuc_AV_start, 56);
                step = kEndLevel;
                break;
            case kEndLevel:  // The voice's own correction; then the end: a
                             // nucleus closed by the nasal glide M keeps
                             // 5 dB for its end.
                b.call<"adjust_AV_for_fem_voice">();
                b.starttest(kOpenEnd);
                step = first_phone_is(b, g::nucleus_end, true, c::nasal_closure) ? kClosedBefore : b.backtrack();
                break;
            case kClosedBefore:  // Before a stop or a rhotic the start stays.
                b.starttest(kClosedOther);
                if (!(first_phone_has(b, g::nucleus_end, false, kManner, kStop) ||
                      first_phone_is(b, g::nucleus_end, false, c::tap_r) ||
                      first_phone_is(b, g::nucleus_end, false, c::strong_r))) {
                    step = b.backtrack();
                    break;
                }
                b.assign(g::nuc_AV_end, to_short(b.read(g::nuc_AV_start) - 5));
                step = kPosition;
                break;
            case kClosedOther:  // Elsewhere the start rises by 2.
                b.assign(g::nuc_AV_end, to_short(b.read(g::nuc_AV_start) - 3));
                b.assign(g::nuc_AV_start, to_short(b.read(g::nuc_AV_start) + 2));
                step = kPosition;
                break;
            case kOpenEnd:
                b.assign(g::nuc_AV_end, to_short(b.read(g::nuc_AV_start) - 2));
                step = kPosition;
                break;
            case kPosition:  // One of three positions: the end of a
                             // statement-like phrase, the end of a word, or
                             // elsewhere.
                if (b.read(g::phrase_final_syll) == 1 && b.read(g::phrase_feature) == b.read(global::tone_type_13) &&
                    b.read(g::syll_stress_mark) == 0) {
                    step = kFinalVoiceless;
                } else if (b.read(g::word_final_syll) == 1 && b.read(g::syll_stress) > 2) {
                    step = kWordFinal;
                } else {
                    step = kOneSyllable;
                }
                break;
            case kFinalVoiceless:  // Phrase-final: a high vowel after a
                                   // voiceless consonant loses most.
                b.starttest(kFinalVoiced);
                step = onset_before_high(b, kVoiceless) ? shifted(b, -6, -9, kFemale) : b.backtrack();
                break;
            case kFinalVoiced:
                b.starttest(kFinalOther);
                step = onset_before_high(b, kVoiced) ? shifted(b, -5, -8, kFemale) : b.backtrack();
                break;
            case kFinalOther:
                shift_levels(b, -3, -6);
                step = kFemale;
                break;
            case kWordFinal:  // Word-final, after the stress: more at a
                              // minor phrase edge.
                b.starttest(kInnerVoiced);
                step = b.call<"is_minor_phrase_edge">(g::cur_word) == 0 ? kEdgeVoiceless : b.backtrack();
                break;
            case kEdgeVoiceless:
                b.starttest(kEdgeVoiced);
                step = onset_before_high(b, kVoiceless) ? shifted(b, -4, -7, kFemale) : b.backtrack();
                break;
            case kEdgeVoiced:
                b.starttest(kEdgeOther);
                step = onset_before_high(b, kVoiced) ? shifted(b, -3, -6, kFemale) : b.backtrack();
                break;
            case kEdgeOther:
                shift_levels(b, -1, -4);
                step = kFemale;
                break;
            case kInnerVoiced:  // Away from an edge only the start of a
                                // high vowel after a voiced consonant.
                b.starttest(kInnerOther);
                step = onset_before_high(b, kVoiced) ? shifted(b, -6, 0, kFemale) : b.backtrack();
                break;
            case kInnerOther:
                shift_levels(b, -1, -2);
                step = kFemale;
                break;
            case kOneSyllable:  // A word of one unstressed syllable, not at
                                // the start of its phrase and with no minor
                                // phrase edge before it.
                b.starttest(kFemale);
                if (!scan_right_from(b, Stream::syllable, g::cur_word) ||
                    !scan_steps::takes(b, Stream::syllable, kStressMark, 0)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::next_word);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(g::cur_word, g::phrase_start_ptr);
                if (b.compare_ptas() != 0 || b.testneq() != 0 ||
                    b.call<"following_minor_phrase_edge">(g::cur_word) == 0) {
                    step = b.backtrack();
                    break;
                }
                shift_levels(b, -2, -2);
                step = kFemale;
                break;
            case kFemale:  // A female voice caps its nasal vowels.
                if (!female_voice(b)) {
                    step = kBreathiness;
                    break;
                }
                b.starttest(kNasalCap);
                if (!nucleus_is(b, c::phone_u_nasal)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kLimit, 57);
                b.call<"set_av_limit">(g::nuc_AV_start, kLimit);
                b.call<"set_av_limit">(g::nuc_AV_end, kLimit);
                step = kHead;
                break;
            case kNasalCap:
                b.starttest(kHead);
                if (!nucleus_has(b, kNasality, kNasalized)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kLimit, 58);
                b.call<"set_av_limit">(g::nuc_AV_start, kLimit);
                b.call<"set_av_limit">(g::nuc_AV_end, kLimit);
                step = kHead;
                break;
            case kHead:  // A small head: a nasalized nucleus loses 1 dB.
                // judgement: Midline the comparison of the fixed field
                // Midline with 1000 stores no result and so answers the
                // head-size test again; that outcome is written out here
                // (a small head with an oral nucleus loses 2 dB, any other
                // head nothing) instead of relying on the leftover flag.
                if (!voice_settings::small_head(b)) {
                    step = kBreathiness;
                    break;
                }
                b.starttest(kMidline);
                step = nucleus_has(b, kNasality, kNasalized) ? shifted(b, -1, -1, kBreathiness) : b.backtrack();
                break;
            case kMidline:
                shift_levels(b, -2, -2);
                step = kBreathiness;
                break;
            case kBreathiness:  // Every voice: the breathiness cap, whatever
                                // it answers.
                b.call<"adjust_breathiness_av">(g::nuc_AV_start);
                b.call<"adjust_breathiness_av">(g::nuc_AV_end);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- set_av_limit(value, limit) -----------------------------------------------------

constexpr auto kLimitFrame = frame(kShort, kShort);

std::int32_t set_av_limit_steps(RuleBody& b) {
    constexpr Local kValue = kLimitFrame[0];  // in-out
    constexpr Local kLimit = kLimitFrame[1];
    b.bind(kValue, 1);
    b.bind(kLimit, 2);
    b.fence(1, c::vowel_fence);
    if (b.read(kLimit) < b.read(kValue)) b.copyvar(kValue, kLimit);
    b.write_back(kValue, 1);
    return b.succeed();
}

// ---- adjust_breathiness_av(value) ---------------------------------------------------

constexpr auto kBreathFrame = frame(kShort);

struct BreathCap {
    std::int16_t breathi;  // from this breathiness up
    std::int16_t cap;
};
// The first row the voice reaches gives the cap; below 66 there is none.
constexpr BreathCap kBreathCaps[] = {{90, 54}, {80, 55}, {74, 56}, {69, 57}, {66, 58}};

std::int32_t adjust_breathiness_av_steps(RuleBody& b) {
    constexpr Local kValue = kBreathFrame[0];  // in-out
    b.bind(kValue, 1);
    b.fence(1, c::vowel_fence);
    // A level below 0 is no level to cap.
    if (b.read(kValue) < 0) return b.fail();
    const std::int32_t breathi = klatt_field(b, kBreathi);
    for (const BreathCap& row : kBreathCaps) {
        if (breathi >= row.breathi) {
            if (b.read(kValue) > row.cap) b.move_i(kValue, row.cap);
            break;
        }
    }
    b.write_back(kValue, 1);
    return b.succeed();
}

// ---- get_por_nas_tilt_amp() -----------------------------------------------------------

std::int32_t get_por_nas_tilt_amp_steps(RuleBody& b) {
    constexpr Label kOther = 2;
    b.fence(1, c::vowel_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // The closed nasal vowels get a steeper tilt: 0.9 of
                       // the word's, plus 10.
                b.starttest(kOther);
                if (!(first_phone_is(b, g::phone_start_ptr, false, c::phone_i_nasal) ||
                      first_phone_is(b, g::phone_start_ptr, false, c::phone_u_nasal))) {
                    step = b.backtrack();
                    break;
                }
                const std::int32_t t =
                    fixed_div(fixed_from_int(to_short(b.read(g::TL_default) * 9)), fixed_from_int(10)) + 10 * kFixedOne;
                b.assign(g::TL_target, to_short(whole_of(t)));
                b.move_i(g::TL_set, 1);
                return b.succeed();
            }
            case kOther:  // Any other phone keeps its tilt.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("get_por_nuc_AV", kNucAVFrame), &get_por_nuc_AV_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_av_limit", kLimitFrame), &set_av_limit_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("adjust_breathiness_av", kBreathFrame), &adjust_breathiness_av_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_por_nas_tilt_amp", kNoLocals), &get_por_nas_tilt_amp_steps>)

}  // namespace lorvana
