// Rule module f61_27, its share of phrase-final tones: on the last
// syllable of a phrase-final word, the phrase tone (a point on the
// syllable's nucleus, its time by the syllable's place and its height by
// the phrase's kind, tone and break) and the boundary tone after it (a
// point near the phrase's end, the phrase tone's height moved by the
// boundary tone). A statement falls to below the baseline; a question
// rises above the top line.
#include <cstdint>

#include "rules/procedures/intonation/tone_scans.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_value;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using tone_scans::field_above;
using tone_scans::field_is;
using tone_scans::onto_stream;

namespace g = global::intonation;

constexpr std::uint8_t kWordName = field_of(Stream::word, "name");
constexpr std::uint8_t kSyllName = field_of(Stream::syllable, "name");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kHLS = value_of(Stream::inton_phr, "nuc_tone", "HLS");

bool kind_is(RuleBody& b, Var kind) { return same_value(b, g::phrase_kind, kind); }

// ---- por_phrase_tone() -------------------------------------------------------

constexpr auto kPhraseToneFrame = frame(kShort, kShort, kPointer);

std::int32_t por_phrase_tone_steps(RuleBody& b) {
    constexpr Local kTime = kPhraseToneFrame[0];
    constexpr Local kHeight = kPhraseToneFrame[1];
    constexpr Local kAnchor = kPhraseToneFrame[2];
    constexpr Label kOffNucleus = 2;
    constexpr Label kNasalEnd = 3;
    constexpr Label kNasalRun = 4;
    constexpr Label kMidway = 5;
    constexpr Label kHeightOf = 6;
    constexpr Label kHigh = 7;
    constexpr Label kWhQuestion = 8;
    constexpr Label kLow = 9;
    constexpr Label kAfterNucleus = 10;
    constexpr Label kFallsFurther = 11;
    constexpr Label kPoints = 12;
    b.numeric_local(kTime);
    b.numeric_local(kHeight);
    b.pointer_local(kAnchor);
    b.fence(0, constant::intonation::intonation_fence);
    // Only the last syllable of the phrase's last word.
    if (!same_value(b, g::phrase_final_syll, g::pos_final)) return b.fail();
    b.copyvar(kAnchor, g::nucleus_start);
    for (Label step = same_value(b, g::word_nucl_position, g::position_at) ? 1 : kOffNucleus;;) {
        switch (step) {
            case 1:  // In the nuclear word: late on its stressed syllable and in
                     // a question, early on a syllable after the stress.
                b.move_i(kTime,
                         kind_is(b, g::phrase_kind_yn_question) ||
                                 same_value(b, g::syll_stress_position, g::position_at)
                             ? 70
                             : 30);
                step = kHeightOf;
                break;
            case kOffNucleus:  // After the nuclear word: very early in an
                               // exclamation; else past the middle, late when
                               // only nasals follow the nucleus to the end.
                if (kind_is(b, g::phrase_kind_exclamation)) {
                    b.move_i(kTime, 10);
                    step = kHeightOf;
                    break;
                }
                b.starttest(kMidway);
                step = scan_right_from(b, Stream::phone, g::acoustic_nucleus_end) ? kNasalEnd : b.backtrack();
                break;
            case kNasalEnd:
                b.bspush_ca_scan(kNasalRun);
                if (!scan_is_at(b, g::phrase_end)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kTime, 85);
                step = kHeightOf;
                break;
            case kNasalRun:
                step = unit_has(b, Stream::phone, kManner, kNasal) && passes(b) ? kNasalEnd : b.backtrack();
                break;
            case kMidway:
                b.move_i(kTime, 55);
                step = kHeightOf;
                break;
            case kHeightOf:
                step = same_value(b, g::phrase_tone_code, g::tone_high) ? kHigh : kLow;
                break;
            case kHigh:  // A high phrase tone: highest in a yes/no question.
                if (kind_is(b, g::phrase_kind_yn_question)) {
                    b.move_i(kHeight, 180);
                } else if (kind_is(b, g::phrase_kind_wh_question)) {
                    step = kWhQuestion;
                    break;
                } else {
                    b.move_i(kHeight, 140);
                }
                step = kPoints;
                break;
            case kWhQuestion:  // A wh-question by its last word's number in the
                               // sentence.
                // judgement: por_phrase_tone the word's name is its number in the
                // sentence (1 to n, from build_words), compared with 14 and 7 as
                // the rule has it: 140 above 14, 105 from 8 to 14, 140 up to 7
                if (scan_left_from(b, Stream::word, g::phrase_end) && field_above(b, Stream::word, kWordName, 14) &&
                    passes(b)) {
                    b.move_i(kHeight, 140);
                } else if (!scan_left_from(b, Stream::word, g::phrase_end)) {
                    b.move_i(kHeight, 70);
                } else if (field_above(b, Stream::word, kWordName, 7) && passes(b)) {
                    b.move_i(kHeight, 105);
                } else {
                    b.move_i(kHeight, 140);
                }
                step = kPoints;
                break;
            case kLow:  // A low or no phrase tone: below the baseline after a
                        // strong break, by the kind of phrase otherwise.
                if (b.test_var_gt(g::phrase_break_index, 2) == 0) {
                    b.move_i(kHeight, -35);
                } else if (kind_is(b, g::phrase_kind_exclamation)) {
                    b.move_i(kHeight, -10);
                } else if (kind_is(b, g::phrase_kind_yn_question)) {
                    b.move_i(kHeight, 25);
                } else if (kind_is(b, g::phrase_kind_comma)) {
                    // A comma phrase: high before a high boundary, low after an
                    // HL* nucleus.
                    if (same_value(b, g::boundary_tone_code, g::tone_high)) {
                        b.move_i(kHeight, 100);
                    } else if (scan_right_from(b, Stream::inton_phr, g::phrase_start) &&
                               unit_has(b, Stream::inton_phr, kNucTone, kHLS) && passes(b)) {
                        b.move_i(kHeight, 5);
                    } else {
                        b.move_i(kHeight, 25);
                    }
                } else if (kind_is(b, g::phrase_kind_low_high)) {
                    b.move_i(kHeight, 100);
                } else if (b.test_var_ne(g::phrase_break_index, 2) == 0) {
                    step = kAfterNucleus;
                    break;
                } else {
                    step = kFallsFurther;
                    break;
                }
                step = kPoints;
                break;
            case kAfterNucleus:  // A weak break: above the baseline on the
                                 // nuclear word, at it after.
                b.move_i(kHeight, same_value(b, g::word_nucl_position, g::position_at) ? 20 : 0);
                step = kPoints;
                break;
            case kFallsFurther:  // Break 2: lower when one unstressed word of one
                                 // syllable follows the nuclear word to the end.
                b.move_i(kHeight,
                         scan_right_from(b, Stream::word, g::nuclear_word_start) && passes(b) &&
                                 onto_stream(b, Stream::syllable) && field_is(b, Stream::syllable, kSyllName, 0) &&
                                 passes(b) && onto_stream(b, Stream::word) && scan_is_at(b, g::phrase_end)
                             ? -30
                             : -20);
                step = kPoints;
                break;
            case kPoints:
                b.call<"insert_f0">(kAnchor, kTime, kHeight);
                b.call<"por_boundary_tone">(kHeight);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_boundary_tone(height) -----------------------------------------------

constexpr auto kBoundaryToneFrame = frame(kShort, kShort, kPointer);

std::int32_t por_boundary_tone_steps(RuleBody& b) {
    constexpr Local kHeight = kBoundaryToneFrame[0];  // parameter 1, read
    constexpr Local kTime = kBoundaryToneFrame[1];
    constexpr Local kAnchor = kBoundaryToneFrame[2];
    b.bind(kHeight, 1);
    b.numeric_local(kTime);
    b.pointer_local(kAnchor);
    b.fence(0, constant::intonation::intonation_fence);
    // Near the end of the phrase's last phone; without one no point is written.
    if (scan_left_from(b, Stream::phone, g::phrase_end) && passes(b)) keep_scan_place(b, 1, kAnchor);
    b.move_i(kTime, 99);
    // The phrase tone's height, raised or lowered by the boundary tone, the
    // more after a stronger break.
    // judgement: por_boundary_tone the codes are init_phr_feature_vars': "hb"
    // gives 2, "lb" 0 (no boundary tone: the phrase tone's height again), and
    // only a value outside the two gives 3, the low branch
    const std::int32_t step = b.test_var_gt(g::phrase_break_index, 1) == 0 ? 20 : 10;
    if (same_value(b, g::boundary_tone_code, g::tone_high)) {
        b.assign(kHeight, b.read(kHeight) + step);
    } else if (same_value(b, g::boundary_tone_code, g::tone_low)) {
        b.assign(kHeight, b.read(kHeight) - step);
    }
    b.call<"insert_f0">(kAnchor, kTime, kHeight);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_phrase_tone", kPhraseToneFrame), &por_phrase_tone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_boundary_tone", kBoundaryToneFrame), &por_boundary_tone_steps>)

}  // namespace lorvana
