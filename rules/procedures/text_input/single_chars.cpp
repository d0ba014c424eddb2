// Speaking input character by character (rule module f61_18, the single
// characters): the shared speller that has each character of a span named,
// keeps the expanded sentence within max_input_chars and splits off what
// follows the span as a token of its own; the counts it needs; the speller
// up to the next space; the token procedure through which an annotation's
// spell-out mode takes effect; and the word classes of a letter's name.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using scan_steps::scan_right_from;
using scan_steps::takes;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kSpaceName = value_of(Stream::inp, "name", " ");
constexpr Constant kSpace = constant::text_input::space_tested;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");

// Does the text after `at` end a spelled run: a space follows, the input
// ends (syncs only up to input_end) or a punctuation mark that the scan
// passes? Each test starts from `at` again, since a failed match may
// have moved the scan across the syncs before the next character.
bool delimiter_after(RuleBody& b, Var at) {
    if (!scan_right_from(b, Stream::inp, at)) return false;
    if (b.test_string_s(Stream::inp, 1, kSpace) == 0) return true;
    scan_right_from(b, Stream::inp, at);
    if (takes(b, Stream::inp, kCharacterType, kPunct)) return true;
    scan_right_from(b, Stream::inp, at);
    b.lpta_loadp(global::text::input_end);
    return b.test_ptr() == 0;
}

// interpret_single_char_modes: the token and its end (in and out), then
// the place the delimiter search stands at.
constexpr auto kInterpretFrame = frame(kPointer, kPointer, kPointer);
// single_chars: the span (its end in and out), the characters before it
// and those from its start on, the place before the character being
// named, the place after it, and the loop bound.
constexpr auto kSingleCharsFrame = frame(kPointer, kPointer, kShort, kShort, kPointer, kPointer, kPointer);
// single_chars_token: the start and the end (in and out).
constexpr auto kSingleCharsTokenFrame = frame(kPointer, kPointer);
// single_chars_count_inp: the span, the two counts (in and out), and the
// count boundary at or after the span's end.
constexpr auto kCountInpFrame = frame(kPointer, kPointer, kShort, kShort, kPointer);

std::int32_t interpret_single_char_modes_steps(RuleBody& b) {
    constexpr Local kStart = kInterpretFrame[0];  // parameter 1
    constexpr Local kEnd = kInterpretFrame[1];    // parameter 2 (in and out)
    constexpr Local kAt = kInterpretFrame[2];     // the candidate end
    constexpr Label kCompare = 4;
    constexpr Label kSpell = 5;
    constexpr Label kGroup = 6;
    constexpr Label kSync = 7;
    constexpr Label kNextUnit = 8;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kAt);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // No spell-out mode: the token goes on to the other procedures.
                     // judgement: spell_mode_0 the modes are read from their constants
                     // judgement: spell_mode_2 the modes are read from their constants
                if (b.read(global::text::spell_mode) == b.read(global::text::spell_mode_0)) return b.fail();
                step = 2;
                break;
            case 2:  // Mode 2 spells up to the next space.
                if (b.read(global::text::spell_mode) == b.read(global::text::spell_mode_2)) {
                    b.call<"single_chars_token">(kStart, kEnd);
                    b.write_back(kEnd, 2);
                    return b.succeed();
                }
                step = 3;
                break;
            case 3:  // Modes 1 and 3 spell up to the first delimiter at or after
                     // the start; with none found the end stays as it came.
                     // judgement: space its string constant is matched here, the procedure is not called
                if (!scan_right_from(b, Stream::inp, kStart)) {
                    step = kCompare;
                    break;
                }
                b.bspush_ca(kCompare);
                step = kGroup;
                break;
            case kGroup:  // The syncs before the next character: when none of them
                          // qualifies, pass the character (step 8); at the end of
                          // the stream nothing qualified (step 4).
                b.bspush_ca_scan(kNextUnit);
                step = kSync;
                break;
            case kSync:  // Each sync of the group in turn.
                b.savescptr(kSync, kAt);
                if (delimiter_after(b, kAt)) {
                    b.bsclear();
                    b.copyvar(kEnd, kAt);
                    step = kCompare;
                    break;
                }
                step = b.backtrack();
                break;
            case kNextUnit:
                step = b.advance_tok() != 0 ? b.backtrack() : kGroup;
                break;
            case kCompare:  // A token that begins with a delimiter is left to the
                            // punctuation and space procedures.
                if (same_place(b, kStart, kEnd)) return b.fail();
                step = kSpell;
                break;
            case kSpell:
                b.call<"single_chars">(kStart, kEnd);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t single_chars_steps(RuleBody& b) {
    constexpr Local kStart = kSingleCharsFrame[0];   // parameter 1
    constexpr Local kEnd = kSingleCharsFrame[1];     // parameter 2 (in and out)
    constexpr Local kBefore = kSingleCharsFrame[2];  // the sentence's characters before the span
    constexpr Local kRest = kSingleCharsFrame[3];    // those from the span's start on, not yet named
    constexpr Local kP = kSingleCharsFrame[4];       // before the character being named
    constexpr Local kQ = kSingleCharsFrame[5];       // after it
    constexpr Local kStop = kSingleCharsFrame[6];    // the loop bound
    constexpr Label kLoopStart = 2;
    constexpr Label kAfterLoop = 3;
    constexpr Label kBoundary = 4;
    constexpr Label kFinish = 5;
    constexpr Label kLoopTest = 6;
    constexpr Label kCharacter = 7;
    constexpr Label kNamed = 8;
    constexpr Label kSkip = 9;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kBefore);
    b.numeric_local(kRest);
    b.pointer_local(kP);
    b.pointer_local(kQ);
    b.pointer_local(kStop);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // What the forced-synthesis check counts.
                b.call<"single_chars_count_inp">(kStart, kEnd, kBefore, kRest);
                step = kLoopStart;
                break;
            case kLoopStart:  // A walk over the span's characters, both ends taken
                              // to the last sync before their next character.
                b.startloop(kAfterLoop);
                b.lpta_loadpn(kStart);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kP);
                b.lpta_loadpn(kEnd);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kStop);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the bound. The place after a name is the first
                             // sync of its group and the bound the last, so it is
                             // taken onto the last sync before being compared.
                b.lpta_loadp(kP);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kP);
                step = b.forall_to_test(kP, kStop) != 0 ? b.backtrack() : kCharacter;
                break;
            case kCharacter:  // The character after p, and q after it; when there is
                              // none, on over one character (step 9).
                b.bspush_ca(kSkip);
                if (!scan_right_from(b, Stream::inp, kP) || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kNamed, kQ);
                step = kNamed;
                break;
            case kNamed:  // Its name replaces it; the name counts among the characters
                          // before, and once the sentence would reach its limit the
                          // span ends after it. Otherwise on after the name, whose
                          // characters are not visited again.
                          // judgement: max_input_chars the limit is single_chars_forced_syn's to compare
                b.call<"char_name">(kP, kQ);
                b.assign(kRest, b.read(kRest) - 1);
                b.call<"single_chars_forced_syn">(kP, kQ, kEnd, kBefore, kRest);
                if (b.read(global::text::forced_synthesis_flag) == 1) {
                    step = kFinish;
                    break;
                }
                if (b.forall_cont_from(kAfterLoop, kLoopStart, 0, kP, kQ) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kSkip:
                step = b.forto_adv_upto_r(kAfterLoop, kLoopStart, kLoopTest, Stream::inp, kP, kStop) == 2
                           ? b.backtrack()
                           : kAfterLoop;
                break;
            case kAfterLoop:  // A span cut by forced synthesis, or read as a number,
                              // keeps what follows it.
                              // judgement: token_class_number the classes are read from their constants
                              // judgement: token_class_letters the classes are read from their constants
                              // judgement: token_class_single_chars the classes are read from their constants
                if (b.read(global::text::forced_synthesis_flag) == 1 ||
                    b.read(global::text::token_class) == b.read(global::text::token_class_number)) {
                    step = kFinish;
                    break;
                }
                step = kBoundary;
                break;
            case kBoundary:  // What follows the span becomes a token of its own, unless
                             // the span already ends a token there, or letters go on
                             // after a span of letters.
                if (!delimiter_after(b, kEnd) &&
                    !(b.read(global::text::token_class) == b.read(global::text::token_class_letters) &&
                      scan_right_from(b, Stream::inp, kEnd) &&
                      b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0)) {
                    b.call<"separate_tokens">(kEnd);
                }
                step = kFinish;
                break;
            case kFinish:
                b.assign(global::text::token_class, b.read(global::text::token_class_single_chars));
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t single_chars_token_steps(RuleBody& b) {
    constexpr Local kStart = kSingleCharsTokenFrame[0];  // parameter 1
    constexpr Local kEnd = kSingleCharsTokenFrame[1];    // parameter 2 (in and out)
    constexpr Label kSpell = 2;
    constexpr Label kLook = 3;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the start; with no scan there the end stays as it came.
                step = scan_right_from(b, Stream::inp, kStart) ? kLook : kSpell;
                break;
            case kLook:  // The end is where the scan stands: before the next space,
                         // or after the last character when the stream ends first.
                b.bsclear();
                b.savescptr(kLook, kEnd);
                step = b.testFldeq(Stream::inp, kName, kSpaceName) == 0 || b.advance_tok() != 0 ? kSpell : kLook;
                break;
            case kSpell:
                b.call<"single_chars">(kStart, kEnd);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t single_chars_count_inp_steps(RuleBody& b) {
    constexpr Local kStart = kCountInpFrame[0];   // parameter 1
    constexpr Local kEnd = kCountInpFrame[1];     // parameter 2
    constexpr Local kBefore = kCountInpFrame[2];  // parameter 3 (in and out)
    constexpr Local kRest = kCountInpFrame[3];    // parameter 4 (in and out)
    constexpr Local kAfter = kCountInpFrame[4];   // the count boundary at or after the end
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kBefore, 3);
    b.bind(kRest, 4);
    b.pointer_local(kAfter);
    b.no_fence();
    // The sentence's characters up to the span: those normalised, then
    // those since up to its start.
    b.copyvar(kBefore, global::text::normalized_char_count);
    b.call<"count_cumulative_chars">(global::text::normalized_count_end, kStart, kBefore);
    // From the span's start to the input read so far: up to the token
    // boundary at or after its end, then what is read but not normalised.
    b.lpta_loadp(kEnd);
    b.lpta_ctxtr(Stream::char_count);
    b.lpta_storep(kAfter);
    b.call<"count_chars">(kStart, kAfter, kRest);
    b.call<"count_unnormalized_inp">(kAfter, kRest);
    b.write_back(kBefore, 3);
    b.write_back(kRest, 4);
    return b.succeed();
}

std::int32_t set_letter_name_wordcats_steps(RuleBody& b) {
    b.no_fence();
    // A letter's name is a noun, of the proper names.
    if (b.read(global::text::current_language) == b.read(global::text::lang_code_7)) {
        b.npush_s(kNounAdj);
        b.npop(field(global::text::new_word, kCategory));
        b.npush_s(kProperName);
        b.npop(field(global::text::new_word, kSubcat));
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("interpret_single_char_modes", kInterpretFrame), &interpret_single_char_modes_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("single_chars", kSingleCharsFrame), &single_chars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("single_chars_token", kSingleCharsTokenFrame), &single_chars_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("single_chars_count_inp", kCountInpFrame), &single_chars_count_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_letter_name_wordcats", kNoLocals), &set_letter_name_wordcats_steps>)

}  // namespace lorvana
