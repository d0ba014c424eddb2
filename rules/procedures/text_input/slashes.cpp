// Slashes (rule module f61_18): a slash is spoken by its name, "por"
// before a unit of measure ("km/h") and "barra" otherwise, with silent
// spaces put after it before any other word so that the word stays a
// token of its own ("e/ou"); the word before it is stressed.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::string_after;
using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

// The set dictionary of the units of measure written after a slash.
constexpr std::int16_t kMeasureUnits = 0;

// slash: the token, its end (out), the end of the letters after it, and
// the start of the word before it.
constexpr auto kSlashFrame = frame(kPointer, kPointer, kPointer, kPointer);
// slash_before_measure: the two places.
constexpr auto kBeforeMeasureFrame = frame(kPointer, kPointer);

std::int32_t slash_steps(RuleBody& b) {
    constexpr Local kTok = kSlashFrame[0];     // parameter 1
    constexpr Local kTokEnd = kSlashFrame[1];  // parameter 2 (out)
    constexpr Local kP = kSlashFrame[2];       // after the letters that follow
    constexpr Local kQ = kSlashFrame[3];       // the start of the word before
    constexpr Label kReprocessed = 2;
    constexpr Label kLetters = 3;
    constexpr Label kLettersEnd = 4;
    constexpr Label kNamed = 5;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kP);
    b.pointer_local(kQ);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The token is a slash, or the procedure fails.
                if (!string_after(b, Stream::inp, kTok, constant::text_input::slash)) return b.fail();
                keep_scan_place(b, 1, kTokEnd);
                step = kReprocessed;
                break;
            case kReprocessed:  // A path being read again only has it named. Else
                                // a test (step 5 when it fails): letters after it,
                                // the longest run first...
                if (b.read(global::text::reproc_kind) == b.read(global::text::reproc_kind_path)) {
                    step = kNamed;
                    break;
                }
                b.starttest(kNamed);
                b.lpta_loadp(kTokEnd);
                step = b.setscan_r(Stream::inp) == 0 && takes(b, Stream::inp, kCharacterType, kLetter) ? kLetters
                                                                                                       : b.backtrack();
                break;
            case kLetters:  // ...each round leaving the run so far to fall back on...
                b.bspush_ca_scan(kLettersEnd);
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kLetters : b.backtrack();
                break;
            case kLettersEnd:  // ...that end a word. A unit of measure is read
                               // after "por"; any other word gets the silent
                               // spaces, and the slash is "barra".
                b.savescptr(kLettersEnd, kP);
                if (b.call<"end_of_word">(kP) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bsclear();
                if (b.call<"slash_before_measure">(kTokEnd, kP) != 0) {
                    b.lpta_loadp(kTokEnd);
                    b.insert_r(Stream::inp, 7, constant::text_input::slash_follower, 0);
                }
                step = kNamed;
                break;
            case kNamed:  // The slash is named and ends its token; the word before
                          // it is stressed, unless its stress is marked already.
                b.call<"char_name">(kTok, kTokEnd);
                b.call<"separate_tokens">(kTokEnd);
                b.copyvar(global::text::token_class, global::text::token_class_slash);
                b.lpta_loadp(kTok);
                if (b.setscan_l(Stream::word) == 0 && passes(b)) {
                    keep_scan_place(b, kNamed, kQ);
                    if (b.call<"mark_word_stress">(kQ, global::text::stress_level_const_1) == 0) {
                        b.call<"mark_word_str_annot">(kQ, kTok);
                    }
                }
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t slash_before_measure_steps(RuleBody& b) {
    constexpr Local kFrom = kBeforeMeasureFrame[0];  // parameter 1
    constexpr Local kTo = kBeforeMeasureFrame[1];    // parameter 2
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.no_fence();
    // The letters are a unit of measure: the slash's name says so.
    b.lpta_loadp(kFrom);
    b.rpta_loadp(kTo);
    if (b.setd_lookup(Stream::inp, kMeasureUnits) != 0) return b.fail();
    b.copyvar(global::text::measure_after_slash, global::text::measure_follows);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("slash", kSlashFrame), &slash_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("slash_before_measure", kBeforeMeasureFrame), &slash_before_measure_steps>)

}  // namespace lorvana
