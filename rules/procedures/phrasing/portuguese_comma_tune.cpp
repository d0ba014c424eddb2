// The Portuguese tune of a comma phrase (rule module f61_38): before a
// comma that opens a relative or a subordinate clause or an adverbial
// ("..., que ...", "..., quando ...", "..., de que ..."), the phrase falls
// and rises again (LHS, l, lb) instead of the plain comma rise.
#include <cstdint>

#include "rules/procedures/phrasing/phrase_fields.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using phrasing::set_phrase_field;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kSubordinating = value_of(Stream::word, "category", "subord");
constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");

constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kPhrTone = field_of(Stream::inton_phr, "phr_tone");
constexpr std::uint8_t kBoundTone = field_of(Stream::inton_phr, "bound_tone");
constexpr std::uint8_t kNucLHS = value_of(Stream::inton_phr, "nuc_tone", "LHS");
constexpr std::uint8_t kPhrLow = value_of(Stream::inton_phr, "phr_tone", "l");
constexpr std::uint8_t kBoundLow = value_of(Stream::inton_phr, "bound_tone", "lb");

bool category_is(RuleBody& b, std::uint8_t v) { return unit_has(b, Stream::word, kCategory, v); }

// apply_por_comma_rules: the comma phrase's bounds.
constexpr auto kCommaTuneFrame = frame(kPointer, kPointer);

std::int32_t apply_por_comma_rules_steps(RuleBody& b) {
    constexpr Local kStart = kCommaTuneFrame[0];  // parameter 1
    constexpr Local kEnd = kCommaTuneFrame[1];    // parameter 2
    constexpr Label kGuard = 1;
    constexpr Label kGuardWord = 2;
    constexpr Label kNextWord = 3;
    constexpr Label kSecondWord = 4;
    constexpr Label kTune = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.fence(0, kc::comma_rules_no_fence);
    for (Label step = kGuard;;) {
        switch (step) {
            case kGuard:  // A phrase of whole words from its start keeps the
                          // default comma tune.
                step = scan_right_from(b, Stream::word, kStart) ? kGuardWord : kNextWord;
                break;
            case kGuardWord:
                if (!passes(b)) {
                    step = kNextWord;
                    break;
                }
                if (scan_is_at(b, kEnd)) return b.fail();
                step = kGuardWord;
                break;
            case kNextWord:  // The clause after the comma opens with a
                             // relative, a subordinating conjunction or an
                             // adverb ...
                if (!scan_right_from(b, Stream::word, kEnd)) return b.fail();
                step = category_is(b, kRelative) || category_is(b, kSubordinating) || category_is(b, kAdverb)
                           ? kTune
                           : kSecondWord;
                break;
            case kSecondWord:  // ... or has its relative second, after a
                               // preposition (de que, em que).
                if (!scan_right_from(b, Stream::word, kEnd) || !passes(b) || !category_is(b, kRelative)) {
                    return b.fail();
                }
                step = kTune;
                break;
            case kTune:  // The phrase falls and rises again, and is built
                         // here.
                set_phrase_field(b, kNucTone, kNucLHS);
                set_phrase_field(b, kPhrTone, kPhrLow);
                set_phrase_field(b, kBoundTone, kBoundLow);
                b.call<"insert_comma_phrase">(kStart, kEnd);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("apply_por_comma_rules", kCommaTuneFrame), &apply_por_comma_rules_steps>)

}  // namespace lorvana
