// The said phrase after a comma (rule module f61_16): a speaker and a verb
// of saying that close what was said ("Vou sair, ele disse."). It follows
// the quotation after a short pause and is built with the context that
// keeps its own tune flat; and the shortened pause, which tags and
// vocatives take too.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using place_tests::same_value;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::unit_has;

constexpr std::uint8_t kType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kQuestion = value_of(Stream::inton_phr, "type", "?");
constexpr std::uint8_t kWhQuestion = value_of(Stream::inton_phr, "type", "wh?");
constexpr std::uint8_t kAltQuestion = value_of(Stream::inton_phr, "type", "alt?");
constexpr std::uint8_t kExclamation = value_of(Stream::inton_phr, "type", "!");

constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kDuration = field_of(Stream::phone, "duration");
constexpr std::uint8_t kPause = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kFixedPause = value_of(Stream::phone, "manner_of_artic", "AP");

// said_phrase: the phrase's bounds and the punctuation code it is said after.
constexpr auto kSaidFrame = frame(kPointer, kPointer, kShort);

std::int32_t said_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kSaidFrame[0];  // parameter 1
    constexpr Local kEnd = kSaidFrame[1];    // parameter 2
    constexpr Local kCode = kSaidFrame[2];   // parameter 3, by value
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kCode, 3);
    b.no_fence();
    // A phrase that already has a context waiting is no said phrase.
    if (b.test_var_eq(global::phrasing::prev_phr_context, 0) != 0) return b.fail();
    // Without a code, the phrase before says what was said: a question, a
    // question of another kind (wh or alternative alike), an exclamation.
    if (b.test_var_eq(kCode, 0) == 0) {
        if (!scan_left_from(b, Stream::inton_phr, kStart)) return b.fail();
        if (unit_has(b, Stream::inton_phr, kType, kQuestion)) {
            b.copyvar(kCode, global::phrasing::quest_punct);
        } else if (unit_has(b, Stream::inton_phr, kType, kWhQuestion) ||
                   unit_has(b, Stream::inton_phr, kType, kAltQuestion)) {
            b.copyvar(kCode, global::phrasing::wh_quest);
        } else if (unit_has(b, Stream::inton_phr, kType, kExclamation)) {
            b.copyvar(kCode, global::phrasing::exclam_punct);
        } else {
            return b.fail();
        }
        if (!passes(b)) return b.fail();
    }
    // Only Portuguese asks which words make a said phrase.
    if (!same_value(b, global::phrasing::language, global::phrasing::lang_portuguese)) {
        b.call<"set_said_phr_vals">(kStart, kCode);
        return b.succeed();
    }
    if (b.call<"por_said_phrase">(kStart, kEnd, kCode) != 0) return b.fail();
    b.call<"set_said_phr_vals">(kStart, kCode);
    return b.succeed();
}

// set_said_phr_vals: where the said phrase starts, and the punctuation code.
constexpr auto kSaidValsFrame = frame(kPointer, kShort);

std::int32_t set_said_phr_vals_steps(RuleBody& b) {
    constexpr Local kStart = kSaidValsFrame[0];  // parameter 1
    constexpr Local kCode = kSaidValsFrame[1];   // parameter 2, by value
    b.bind(kStart, 1);
    b.bind(kCode, 2);
    b.no_fence();
    b.call<"adjust_prev_phr_pause">(kStart, global::phrasing::pause_50);
    // Said after a question, the phrase is built as one that follows a
    // question.
    if (same_value(b, kCode, global::phrasing::quest_punct)) {
        b.copyvar(global::phrasing::prev_phr_context, global::phrasing::end_quote_quest_ctx);
    } else {
        b.copyvar(global::phrasing::prev_phr_context, global::phrasing::end_quote_ctx);
    }
    return b.succeed();
}

// adjust_prev_phr_pause: where the phrase starts, the pause's new
// duration; the pause phone's right and left edges.
constexpr auto kPrevPauseFrame = frame(kPointer, kShort, kPointer, kPointer);

std::int32_t adjust_prev_phr_pause_steps(RuleBody& b) {
    constexpr Local kStart = kPrevPauseFrame[0];     // parameter 1
    constexpr Local kNewDuration = kPrevPauseFrame[1];  // parameter 2, by value
    constexpr Local kPauseEnd = kPrevPauseFrame[2];
    constexpr Local kPauseStart = kPrevPauseFrame[3];
    constexpr Label kFind = 1;
    constexpr Label kDone = 2;
    b.bind(kStart, 1);
    b.bind(kNewDuration, 2);
    b.pointer_local(kPauseEnd);
    b.pointer_local(kPauseStart);
    // The pause looked for is the one at the phrase's own start.
    b.fence(1, kc::phrase_fence);
    for (Label step = kFind;;) {
        switch (step) {
            case kFind:  // Right before the phrase, across the blank, a pause
                         // phone that was not fixed: it takes the new duration.
                         // Anything else is left as it is.
                b.starttest(kDone);
                if (!scan_left_from(b, Stream::phone, kStart) || b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kFind, kPauseEnd);
                if (!unit_has(b, Stream::phone, kPhoneName, kPause) || unit_has(b, Stream::phone, kManner, kFixedPause) ||
                    !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kFind, kPauseStart);
                b.lpta_rpta_loadp(kPauseStart, kPauseEnd);
                b.mark_v(Stream::phone, kDuration, kNewDuration, 0);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("said_phrase", kSaidFrame), &said_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_said_phr_vals", kSaidValsFrame), &set_said_phr_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("adjust_prev_phr_pause", kPrevPauseFrame), &adjust_prev_phr_pause_steps>)

}  // namespace lorvana
