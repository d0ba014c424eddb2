// The verbs a said phrase closes with (rule module f61_38): a verb of
// saying (disse, perguntou, dizia, dirá) or, after an exclamation mark, one
// of exclaiming (gritou, exclamou). The word classes mark some forms; the
// others are known by a stem of the verb at the word's start, the longest
// first.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using set_lookup::span_in_set;

constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kQuotative = value_of(Stream::word, "subcat", "quot");
constexpr std::uint8_t kExclamative = value_of(Stream::word, "subcat", "exclam");

constexpr std::int16_t kSayingStems = 43;     // set dictionary
constexpr std::int16_t kExclaimingStems = 44;  // set dictionary

// Both tests: the word's bounds, and the place the stem is cut at.
constexpr auto kVerbFrame = frame(kPointer, kPointer, kPointer);

template <std::uint8_t kMarked, std::int16_t kStems>
std::int32_t verb_class_steps(RuleBody& b) {
    constexpr Local kStart = kVerbFrame[0];  // parameter 1
    constexpr Local kEnd = kVerbFrame[1];    // parameter 2
    constexpr Local kCut = kVerbFrame[2];
    constexpr Label kMarkedWord = 1;
    constexpr Label kCutFurther = 2;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kCut);
    // The stem search keeps to the word's own letters.
    b.fence(1, kc::verb_stem_fence);
    for (Label step = kMarkedWord;;) {
        switch (step) {
            case kMarkedWord:  // A form the word classes marked.
                if (scan_right_from(b, Stream::word, kStart) && unit_has(b, Stream::word, kSubcat, kMarked)) {
                    return b.succeed();
                }
                b.copyvar(kCut, kEnd);
                step = kCutFurther;
                break;
            case kCutFurther:  // One letter more off the end; the stem left must
                               // keep three letters at least, and the whole
                               // word is never looked up.
                if (!scan_left_from(b, Stream::inp, kCut) || !passes(b)) return b.fail();
                keep_scan_place(b, kCutFurther, kCut);
                if (!passes(b) || !passes(b) || !passes(b)) return b.fail();
                if (span_in_set(b, kStart, kCut, kStems)) return b.succeed();
                step = kCutFurther;
                break;
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_quotative_verb", kVerbFrame), &verb_class_steps<kQuotative, kSayingStems>>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_exclam_verb", kVerbFrame), &verb_class_steps<kExclamative, kExclaimingStems>>)

}  // namespace lorvana
