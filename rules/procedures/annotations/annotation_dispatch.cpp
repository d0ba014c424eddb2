// Recognising backquote annotations and handing them on (rule module
// f61_12, the dispatch): an opener at the start of a token, the handlers
// tried in their fixed order, an annotation that none accepts spelled out,
// and a break put after an annotation glued to the text that follows it.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using scan_steps::scan_right_from;
using scan_steps::takes;
using text_input::no_unit_between;

constexpr std::uint8_t kAfterslash = field_of(Stream::inp, "afterslash");
constexpr std::uint8_t kAfterslashYes = value_of(Stream::inp, "afterslash", "yes");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");

// process_annotation: the token and the annotation's end (out), and the
// place after the opener.
constexpr auto kProcessAnnotationFrame = frame(kPointer, kPointer, kPointer);
// is_afterslash_char: the start and the end (in and out).
constexpr auto kAfterslashFrame = frame(kPointer, kPointer);
// handle_invalid_anno: the start, the end (in and out), and the spell-out
// mode of the caller.
constexpr auto kInvalidAnnoFrame = frame(kPointer, kPointer, kShort);
// legal_end_of_anno: the annotation's end.
constexpr auto kLegalEndFrame = frame(kPointer);

std::int32_t process_annotation_steps(RuleBody& b) {
    constexpr Local kStart = kProcessAnnotationFrame[0];  // parameter 1
    constexpr Local kEnd = kProcessAnnotationFrame[1];    // parameter 2 (out)
    constexpr Local kP = kProcessAnnotationFrame[2];      // after the opener
    constexpr Label kPairOpener = 2;
    constexpr Label kOpened = 3;
    constexpr Label kFirstGroup = 4;
    constexpr Label kExtent = 5;
    constexpr Label kLetters = 6;
    constexpr Label kDigits = 7;
    constexpr Label kExtentEnd = 8;
    constexpr Label kAlone = 9;
    constexpr Label kSecondGroup = 10;
    constexpr Label kLegalEnd = 11;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kP);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The token opens with the backquote,
                step = scan_right_from(b, Stream::inp, kStart) &&
                               b.test_string_s(Stream::inp, 1, constant::annotations::anno_opener) == 0
                           ? kOpened
                           : kPairOpener;
                break;
            case kPairOpener:  // or with the opener's second form; otherwise it
                               // is no annotation and goes on to the other
                               // token procedures.
                if (!scan_right_from(b, Stream::inp, kStart) ||
                    b.test_string_s(Stream::inp, 2, constant::annotations::anno_opener_pair) != 0) {
                    return b.fail();
                }
                step = kOpened;
                break;
            case kOpened:  // p stands right after the opener; only the place is
                           // wanted, not a way back to it.
                b.savescptr(kOpened, kP);
                b.bsclear();
                step = kFirstGroup;
                break;
            case kFirstGroup:  // A character escaped after a slash, phonetic input,
                               // emphasis and the phrase-final forms find their
                               // own end; no break follows them.
                if (b.call<"is_afterslash_char">(kStart, kEnd) == 0 || b.call<"SPR_anno">(kStart, kP, kEnd) == 0 ||
                    b.call<"emphasis_anno">(kP, kEnd) == 0 || b.call<"phr_final_anno">(kStart, kP, kEnd) == 0) {
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = kExtent;
                break;
            case kExtent:  // The other annotations reach over the letters after
                           // the opener and the digits after them; with no scan
                           // at p the end stays as it came.
                step = scan_right_from(b, Stream::inp, kP) ? kLetters : kAlone;
                break;
            case kLetters:
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kLetters : kDigits;
                break;
            case kDigits:
                step = takes(b, Stream::inp, kCharacterType, kDigit) ? kDigits : kExtentEnd;
                break;
            case kExtentEnd:  // The end is where the scan stopped.
                b.savescptr(kExtentEnd, kEnd);
                b.bsclear();
                step = kAlone;
                break;
            case kAlone:  // An opener with nothing after it is read as a character.
                if (same_place(b, kP, kEnd)) {
                    b.call<"single_chars">(kStart, kEnd);
                    step = kLegalEnd;
                    break;
                }
                step = kSecondGroup;
                break;
            case kSecondGroup:  // The handlers in their order; what none of them
                                // accepts is spelled out.
                if (b.call<"phr_prediction_anno">(kStart, kP, kEnd) != 0 &&
                    b.call<"pause_anno">(kStart, kP, kEnd) != 0 && b.call<"textnorm_anno">(kStart, kP, kEnd) != 0 &&
                    b.call<"environment_anno">(kStart, kP, kEnd) != 0 && b.call<"voice_anno">(kStart, kP, kEnd) != 0 &&
                    b.call<"word_accent_anno">(kStart, kP, kEnd) != 0 && b.call<"dict_anno">(kStart, kP, kEnd) != 0) {
                    b.call<"handle_invalid_anno">(kStart, kEnd);
                }
                step = kLegalEnd;
                break;
            case kLegalEnd:  // Text glued to the annotation is set apart from it.
                if (b.call<"legal_end_of_anno">(kEnd) != 0) {
                    b.lpta_loadp(kEnd);
                    b.insert_r(Stream::inp, 3, constant::annotations::anno_break, 0);
                }
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t is_afterslash_char_steps(RuleBody& b) {
    constexpr Local kStart = kAfterslashFrame[0];  // parameter 1
    constexpr Local kEnd = kAfterslashFrame[1];    // parameter 2 (in and out)
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // A first character marked as coming after a slash is spoken up to a
    // final punctuation mark, whatever that answers.
    if (!scan_right_from(b, Stream::inp, kStart) || !takes(b, Stream::inp, kAfterslash, kAfterslashYes)) {
        return b.fail();
    }
    b.call<"single_chars_to_punct">(kStart, kEnd);
    b.write_back(kEnd, 2);
    return b.succeed();
}

std::int32_t handle_invalid_anno_steps(RuleBody& b) {
    constexpr Local kStart = kInvalidAnnoFrame[0];  // parameter 1
    constexpr Local kEnd = kInvalidAnnoFrame[1];    // parameter 2 (in and out)
    constexpr Local kMode = kInvalidAnnoFrame[2];   // the mode in force before
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kMode);
    b.no_fence();
    // The annotation is spelled up to the next space, under the mode in
    // force or, when none is, under mode 2; the mode is then as before.
    // judgement: spell_mode_0 the modes are read from their constants
    b.copyvar(kMode, global::text::spell_mode);
    if (b.read(global::text::spell_mode) == b.read(global::text::spell_mode_0)) {
        b.copyvar(global::text::spell_mode, global::text::spell_mode_2);
    }
    b.call<"single_chars_token">(kStart, kEnd);
    b.copyvar(global::text::spell_mode, kMode);
    b.write_back(kEnd, 2);
    return b.succeed();
}

std::int32_t legal_end_of_anno_steps(RuleBody& b) {
    constexpr Local kEnd = kLegalEndFrame[0];  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    // A blank, a punctuation mark or the end of the input may follow an
    // annotation; each is looked for from the end again, since a failed
    // match may have moved the scan.
    // judgement: test_ptr no_unit_between makes the test of the input's end
    if (!scan_right_from(b, Stream::inp, kEnd)) return b.fail();
    if (b.test_string_s(Stream::inp, 1, constant::annotations::anno_end_char) == 0) return b.succeed();
    scan_right_from(b, Stream::inp, kEnd);
    if (takes(b, Stream::inp, kCharacterType, kPunct)) return b.succeed();
    if (no_unit_between(b, kEnd, global::text::input_end, Stream::inp)) return b.succeed();
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("process_annotation", kProcessAnnotationFrame), &process_annotation_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_afterslash_char", kAfterslashFrame), &is_afterslash_char_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("handle_invalid_anno", kInvalidAnnoFrame), &handle_invalid_anno_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("legal_end_of_anno", kLegalEndFrame), &legal_end_of_anno_steps>)

}  // namespace lorvana
