// The word stress of one intonation phrase, before its nucleus is sought:
// a one-word phrase keeps its word's stress (only a toneless phrase raises
// a destressed word to 0, or any word for noneZero); a longer phrase of
// tone noneZero is spoken without accents; any other phrase goes through
// the Portuguese word-stress rules.
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
namespace gp = global::phrasing;

constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kNoTone = value_of(Stream::inton_phr, "nuc_tone", "none");
constexpr std::uint8_t kNoToneZero = value_of(Stream::inton_phr, "nuc_tone", "noneZero");

// The phrase's edges, and the bound of the walk over its words.
constexpr auto kAdjustWordStressFrame = frame(kPointer, kPointer, kPointer);
constexpr Local kStart = kAdjustWordStressFrame[0];  // parameter 1
constexpr Local kEnd = kAdjustWordStressFrame[1];    // parameter 2
constexpr Local kBound = kAdjustWordStressFrame[2];

bool phrase_tone_is(RuleBody& b, std::uint8_t tone) {
    return scan_right_from(b, Stream::inton_phr, kStart) && unit_has(b, Stream::inton_phr, kNucTone, tone);
}

std::int32_t adjust_word_stress_steps(RuleBody& b) {
    constexpr Label kOneWord = 1;
    constexpr Label kToneless = 2;
    constexpr Label kWalkTest = 3;
    constexpr Label kWord = 4;
    constexpr Label kNext = 5;
    constexpr Label kLanguage = 6;
    constexpr Label kDone = 7;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kBound);
    stress_fence(b);
    for (Label step = kOneWord;;) {
        switch (step) {
            case kOneWord:  // A phrase of one word keeps its stress, but a
                            // toneless phrase still speaks its word.
                if (!(scan_right_from(b, Stream::word, kStart) && passes(b) && scan_is_at(b, kEnd))) {
                    step = kToneless;
                    break;
                }
                if (phrase_tone_is(b, kNoTone)) {
                    if (scan_right_from(b, Stream::word, kStart) && level_below(b, gp::unaccented_stress_level)) {
                        b.call<"mark_word_stress">(kStart, gp::unaccented_stress_level);
                    }
                } else if (phrase_tone_is(b, kNoToneZero)) {
                    b.call<"mark_word_stress">(kStart, gp::unaccented_stress_level);
                }
                return b.succeed();
            case kToneless:  // A longer phrase of tone noneZero loses its
                             // accents, word by word.
                if (!phrase_tone_is(b, kNoToneZero)) {
                    step = kLanguage;
                    break;
                }
                start_word_walk(b, kDone, kStart, kEnd, gp::word_start_ptr, kBound);
                step = kWalkTest;
                break;
            case kWalkTest:
                step = b.forall_to_test(gp::word_start_ptr, kBound) != 0 ? b.backtrack() : kWord;
                break;
            case kWord:
                if (word_from(b, kWord, gp::word_start_ptr, gp::word_end_ptr) &&
                    scan_right_from(b, Stream::word, gp::word_start_ptr) &&
                    level_above(b, gp::unaccented_stress_level)) {
                    b.call<"demote_word">(gp::word_start_ptr, gp::unaccented_stress_level);
                }
                step = kNext;
                break;
            case kNext:
                step = b.forto_adv_upto_r(kDone, kWalkTest, kWord, Stream::word, gp::word_start_ptr, kBound) != 0
                           ? b.backtrack()
                           : kDone;
                break;
            case kLanguage:  // Every other phrase: the Portuguese rules.
                if (driver::language_is(b, gp::lang_portuguese)) b.call<"adjust_por_word_stress">(kStart, kEnd);
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_word_stress", kAdjustWordStressFrame), &adjust_word_stress_steps>)

}  // namespace lorvana
