// The short phrases a comma sets off (rule module f61_38): which kind a
// phrase after a comma is (a tag, a vocative, a said phrase), and the
// vocative, a name or a form of address called at the end ("Vem cá,
// João.", "Bom dia, meu amigo."), after which the phrase before it falls
// and the pause shrinks, as before a tag.
#include <cstdint>

#include "rules/procedures/phrasing/post_comma_phrases.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using phrasing::set_off_from_phrase_before;
using phrasing::words_up_to;
using scan_steps::boundary_at_scan;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using set_lookup::span_in_set;

constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kNumber = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");

constexpr std::int16_t kOneWordVocatives = 47;  // set dictionary
constexpr std::int16_t kTwoWordVocatives = 48;  // set dictionary

// por_post_comma_phrase: the phrase's bounds.
constexpr auto kPostCommaFrame = frame(kPointer, kPointer);

std::int32_t por_post_comma_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kPostCommaFrame[0];  // parameter 1
    constexpr Local kEnd = kPostCommaFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // A tag is never taken for a vocative, nor a vocative for a said phrase.
    if (b.call<"tag_phrase">(kStart, kEnd) == 0) return b.succeed();
    if (b.call<"vocative_phrase">(kStart, kEnd) == 0) return b.succeed();
    return b.call<"said_phrase">(kStart, kEnd, global::phrasing::comma_punct) == 0 ? b.succeed() : b.fail();
}

// A name called after the comma: one proper name, after a word that is no
// number and no name and that does not open a phrase of its own ("Vem cá,
// João", not "Obrigado, João"). A read: it changes nothing.
bool name_called(RuleBody& b, Var start, Var end) {
    if (!scan_left_from(b, Stream::word, start) || unit_has(b, Stream::word, kSubcat, kNumber) ||
        unit_has(b, Stream::word, kSubcat, kProperName) || !passes(b) || boundary_at_scan(b, kc::phrase_unit)) {
        return false;
    }
    return scan_right_from(b, Stream::word, start) && unit_has(b, Stream::word, kSubcat, kProperName) && passes(b) &&
           scan_is_at(b, end);
}

// vocative_phrase: the phrase's bounds, and the bounds of the phrase before it.
constexpr auto kVocativeFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t vocative_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kVocativeFrame[0];  // parameter 1
    constexpr Local kEnd = kVocativeFrame[1];    // parameter 2
    constexpr Local kPrevEnd = kVocativeFrame[2];
    constexpr Local kPrevStart = kVocativeFrame[3];
    constexpr Label kName = 1;
    constexpr Label kOneWord = 2;
    constexpr Label kTwoWords = 3;
    constexpr Label kVocative = 4;
    constexpr Label kDone = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kPrevEnd);
    b.pointer_local(kPrevStart);
    b.fence(0, kc::comma_rules_no_fence);
    for (Label step = kName;;) {
        switch (step) {
            case kName:  // A proper name called.
                step = name_called(b, kStart, kEnd) ? kVocative : kOneWord;
                break;
            case kOneWord:  // One word decides alone: a form of address of one
                            // word, or no vocative.
                if (!words_up_to(b, kStart, kEnd, 1)) {
                    step = kTwoWords;
                    break;
                }
                if (!span_in_set(b, kStart, kEnd, kOneWordVocatives)) return b.fail();
                step = kVocative;
                break;
            case kTwoWords:  // A form of address of two words; longer phrases
                             // are no vocatives.
                if (!words_up_to(b, kStart, kEnd, 2) || !span_in_set(b, kStart, kEnd, kTwoWordVocatives)) {
                    return b.fail();
                }
                step = kVocative;
                break;
            case kVocative:  // After a short pause; the phrase before it falls
                             // to a low end. A context waiting is replaced.
                step = set_off_from_phrase_before(b, global::phrasing::vocative_ctx, kStart, kPrevEnd, kPrevStart,
                                                  kVocative, kDone);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// misc_phrase: four places and a number, as its callers would hand them.
// No phrase is of this kind: it answers no.
constexpr auto kMiscFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort);

std::int32_t misc_phrase_steps(RuleBody& b) {
    b.no_fence();
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_post_comma_phrase", kPostCommaFrame), &por_post_comma_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("vocative_phrase", kVocativeFrame), &vocative_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("misc_phrase", kMiscFrame), &misc_phrase_steps>)

}  // namespace lorvana
