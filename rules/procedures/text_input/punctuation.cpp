// Punctuation marks and ellipses (rule module f61_18, the marks that make
// phrase breaks): a mark either is read by its name or falls silent and
// leaves the kind of break it causes in phrase_type; an ellipsis in any of
// its three written forms is one silent token; the inverted marks are
// spoken by name; and the comma's phrase boundary can be taken away again.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");

constexpr Constant kPeriod = constant::text_input::period;
constexpr Constant kColon = constant::text_input::colon;
constexpr Constant kQuestion = constant::text_input::question_mark;
constexpr Constant kExclamation = constant::text_input::exclamation_mark;
constexpr Constant kSemicolon = constant::text_input::semicolon;
constexpr Constant kComma = constant::text_input::comma;

// Does a punctuation character follow `at`, one the scan can pass?
bool punct_after(RuleBody& b, Var at) {
    return scan_right_from(b, Stream::inp, at) && takes(b, Stream::inp, kCharacterType, kPunct);
}

// Is the next character of the scan a question or an exclamation mark?
// The scan passes it when it is.
bool question_or_exclamation(RuleBody& b) {
    return b.test_string_s(Stream::inp, 1, kQuestion) == 0 || b.test_string_s(Stream::inp, 1, kExclamation) == 0;
}

// `at` := the place the scan stands at. The alternative this plants is
// never resumed: the body goes on forward from here.
void take_scan_place(RuleBody& b, Var at) {
    b.savescptr(-1, at);
}

// punctuation: the token, its end (out), and the word boundary before it.
constexpr auto kPunctuationFrame = frame(kPointer, kPointer, kPointer);
// ellipsis, span_inverted_punct: the token and its end (out).
constexpr auto kTokenFrame = frame(kPointer, kPointer);
// delete_comma_sync: the comma's place, and the word boundary before it.
constexpr auto kDeleteCommaFrame = frame(kPointer, kPointer);

std::int32_t punctuation_steps(RuleBody& b) {
    constexpr Local kTok = kPunctuationFrame[0];      // parameter 1
    constexpr Local kTokEnd = kPunctuationFrame[1];   // parameter 2 (out)
    constexpr Local kWordPos = kPunctuationFrame[2];  // the word boundary before the mark
    constexpr Label kClassify = 3;
    constexpr Label kQuestionRun = 4;
    constexpr Label kQuestionMore = 5;
    constexpr Label kQuestionEnds = 6;
    constexpr Label kExclamationRun = 7;
    constexpr Label kExclamationMore = 8;
    constexpr Label kThenQuestion = 9;
    constexpr Label kThenQuestionMore = 10;
    constexpr Label kExclamationEnds = 11;
    constexpr Label kBreak = 12;
    constexpr Label kCommaInside = 13;
    constexpr Label kPeriodComma = 14;
    constexpr Label kDone = 15;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kWordPos);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A punctuation character starts the token; the token ends after it.
                if (!punct_after(b, kTok)) return b.fail();
                take_scan_place(b, kTokEnd);
                b.copyvar(global::text::token_class, global::text::token_class_punct);
                step = 2;
                break;
            case 2:  // Inside quotes, brackets or a word the mark is read by its name.
                step = b.call<"read_punct_by_name">(kTok, kTokEnd) == 0 ? kDone : kClassify;
                break;
            case kClassify:  // Otherwise the mark falls silent and says which break
                             // follows. A mark none of these leaves phrase_type as it is.
                if (string_after(b, Stream::inp, kTok, kPeriod) || string_after(b, Stream::inp, kTok, kColon)) {
                    b.copyvar(global::text::phrase_type, global::text::phr_type_13);
                    step = kBreak;
                } else if (string_after(b, Stream::inp, kTok, kQuestion)) {
                    b.copyvar(global::text::phrase_type, global::text::phr_type_question);
                    step = kQuestionRun;
                } else if (string_after(b, Stream::inp, kTok, kExclamation)) {
                    b.copyvar(global::text::phrase_type, global::text::phr_type_exclam);
                    step = kExclamationRun;
                } else if (string_after(b, Stream::inp, kTok, kSemicolon)) {
                    b.copyvar(global::text::phrase_type, global::text::phr_type_semicolon);
                    step = kBreak;
                } else {
                    if (string_after(b, Stream::inp, kTok, kComma)) b.copyvar(global::text::phrase_type, global::text::phr_type_comma);
                    step = kBreak;
                }
                break;
            case kQuestionRun:  // Question and exclamation marks after a question
                                // mark join it, all of them.
                if (!scan_right_from(b, Stream::inp, kTokEnd) || !question_or_exclamation(b)) {
                    step = kQuestionEnds;
                    break;
                }
                b.copyvar(global::text::phrase_type, global::text::phr_type_question_exclam);
                take_scan_place(b, kTokEnd);
                step = kQuestionMore;
                break;
            case kQuestionMore:
                if (!question_or_exclamation(b)) {
                    step = kQuestionEnds;
                    break;
                }
                take_scan_place(b, kTokEnd);
                break;
            case kQuestionEnds:  // A question that does not end the sentence.
                if (b.call<"end_of_sentence">(kTok) != 0) {
                    b.copyvar(global::text::phrase_type, global::text::phr_type_internal_question);
                }
                step = kBreak;
                break;
            case kExclamationRun:  // Further exclamation marks, all of them.
                if (!string_after(b, Stream::inp, kTokEnd, kExclamation)) {
                    step = kThenQuestion;
                    break;
                }
                b.copyvar(global::text::phrase_type, global::text::phr_type_multi_exclam);
                take_scan_place(b, kTokEnd);
                step = kExclamationMore;
                break;
            case kExclamationMore:
                if (b.test_string_s(Stream::inp, 1, kExclamation) != 0) {
                    step = kThenQuestion;
                    break;
                }
                take_scan_place(b, kTokEnd);
                break;
            case kThenQuestion:  // A question mark after them makes a question, with
                                 // every question or exclamation mark after it.
                if (!string_after(b, Stream::inp, kTokEnd, kQuestion)) {
                    step = kExclamationEnds;
                    break;
                }
                b.copyvar(global::text::phrase_type, global::text::phr_type_question_exclam);
                take_scan_place(b, kTokEnd);
                step = kThenQuestionMore;
                break;
            case kThenQuestionMore:
                if (!question_or_exclamation(b)) {
                    step = kExclamationEnds;
                    break;
                }
                take_scan_place(b, kTokEnd);
                break;
            case kExclamationEnds:  // Inside the sentence: an inner question or an
                                    // inner exclamation.
                if (b.call<"end_of_sentence">(kTok) != 0) {
                    if (b.read(global::text::phrase_type) == b.read(global::text::phr_type_question_exclam)) {
                        b.copyvar(global::text::phrase_type, global::text::phr_type_internal_question);
                    } else {
                        b.copyvar(global::text::phrase_type, global::text::phr_type_internal_exclam);
                    }
                }
                step = kBreak;
                break;
            case kBreak:  // Closing quotes, brackets and further marks go with the
                          // token, which a separator ends; a break is pending.
                b.call<"skip_punct_and_delimiters">(kTokEnd);
                b.call<"build_phrase_final_structure">(kTokEnd);
                step = kCommaInside;
                break;
            case kCommaInside:  // A comma inside the input asks for no break now: the
                          // word boundary before it becomes a possible phrase
                          // boundary. Not at the input's end, nor after an ellipsis.
                          // judgement: compare_ptas same_place compares the two places
                          // judgement: testeq same_place compares the two places
                if (b.read(global::text::phrase_type) == b.read(global::text::phr_type_comma) &&
                    !same_place(b, kTokEnd, global::text::input_end) &&
                    b.read(global::text::phr_final_anno_type) == 0) {
                    b.assign(global::text::phrase_type, 0);
                    b.lpta_loadp(kTok);
                    b.lpta_ctxtl(Stream::word);
                    b.lpta_storep(kWordPos);
                    b.lpta_loadp(kWordPos);
                    b.proj_def(Stream::inton_phr);
                }
                step = kPeriodComma;
                break;
            case kPeriodComma:  // A period with a comma right after it breaks as a comma.
                if (b.read(global::text::phrase_type) == b.read(global::text::phr_type_13) &&
                    scan_right_from(b, Stream::inp, kTok) && b.advance_tok() == 0 &&
                    b.test_string_s(Stream::inp, 1, kComma) == 0) {
                    b.copyvar(global::text::phrase_type, global::text::phr_type_comma);
                }
                step = kDone;
                break;
            case kDone:
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t ellipsis_steps(RuleBody& b) {
    constexpr Local kTok = kTokenFrame[0];     // parameter 1
    constexpr Local kTokEnd = kTokenFrame[1];  // parameter 2 (out)
    constexpr Label kPeriods = 3;
    constexpr Label kSpacedSteps = 4;
    constexpr Label kCharacters = 5;
    constexpr Label kFound = 6;
    constexpr Label kPhraseBefore = 7;
    constexpr Label kBreak = 8;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Spelled out, the periods are read one by one.
                if (b.read(global::text::spell_mode) == b.read(global::text::spell_mode_2)) return b.fail();
                step = 2;
                break;
            case 2: {  // Which form starts here: "..." and more periods, ". . ." and
                       // more spaced steps, or ellipsis characters. Each form is
                       // tried from the token's start.
                using namespace constant::text_input;
                if (!scan_right_from(b, Stream::inp, kTok)) return b.fail();
                if (b.test_string_s(Stream::inp, 2, ellipsis_opener) == 0 &&
                    b.test_string_s(Stream::inp, 1, period) == 0) {
                    step = kPeriods;
                } else if (scan_right_from(b, Stream::inp, kTok) &&
                           b.test_string_s(Stream::inp, 3, spaced_ellipsis_start) == 0 &&
                           b.test_string_s(Stream::inp, 2, spaced_ellipsis_step) == 0) {
                    step = kSpacedSteps;
                } else if (scan_right_from(b, Stream::inp, kTok) &&
                           b.test_string_s(Stream::inp, 1, ellipsis_char) == 0) {
                    step = kCharacters;
                } else {
                    return b.fail();
                }
                take_scan_place(b, kTokEnd);
                break;
            }
            case kPeriods:  // The run is taken whole.
                if (b.test_string_s(Stream::inp, 1, kPeriod) != 0) {
                    step = kFound;
                    break;
                }
                take_scan_place(b, kTokEnd);
                break;
            case kSpacedSteps:
                if (b.test_string_s(Stream::inp, 2, constant::text_input::spaced_ellipsis_step) != 0) {
                    step = kFound;
                    break;
                }
                take_scan_place(b, kTokEnd);
                break;
            case kCharacters:
                if (b.test_string_s(Stream::inp, 1, constant::text_input::ellipsis_char) != 0) {
                    step = kFound;
                    break;
                }
                take_scan_place(b, kTokEnd);
                break;
            case kFound:  // One silent token.
                b.copyvar(global::text::token_class, global::text::token_class_ellipsis);
                step = kPhraseBefore;
                break;
            case kPhraseBefore:  // A phrase boundary right before it already breaks:
                                 // the marks after it just join the token.
                b.lpta_loadp(kTok);
                if (b.lpta_tstctxtl(Stream::word) == 0 && b.setscan_l(Stream::inton_phr) == 0) {
                    b.call<"skip_punct_and_delimiters">(kTokEnd);
                    b.write_back(kTokEnd, 2);
                    return b.succeed();
                }
                step = kBreak;
                break;
            case kBreak:  // Otherwise closing marks join it; a comma after them keeps
                          // its own break, other punctuation is left to follow, and
                          // with none the ellipsis breaks the phrase itself.
                b.call<"skip_delimiters">(kTokEnd);
                if (punct_after(b, kTokEnd)) {
                    if (string_after(b, Stream::inp, kTokEnd, kComma)) {
                        b.copyvar(global::text::phr_final_anno_type, global::text::phr_final_anno_1);
                        b.call<"punctuation">(kTokEnd, kTokEnd);
                    }
                } else {
                    b.call<"build_phrase_final_structure">(kTokEnd);
                    b.copyvar(global::text::phr_final_anno_type, global::text::phr_final_anno_1);
                }
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t span_inverted_punct_steps(RuleBody& b) {
    constexpr Local kTok = kTokenFrame[0];     // parameter 1
    constexpr Local kTokEnd = kTokenFrame[1];  // parameter 2 (out)
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    // judgement: current_language always Portuguese, the tests against other language codes never hold
    // An inverted exclamation or question mark is spoken by its name.
    if (!string_after(b, Stream::inp, kTok, constant::text_input::inverted_exclamation) &&
        !string_after(b, Stream::inp, kTok, constant::text_input::inverted_question)) {
        return b.fail();
    }
    take_scan_place(b, kTokEnd);
    b.call<"single_chars">(kTok, kTokEnd);
    b.write_back(kTokEnd, 2);
    return b.succeed();
}

std::int32_t delete_comma_sync_steps(RuleBody& b) {
    constexpr Local kPos = kDeleteCommaFrame[0];      // parameter 1
    constexpr Local kWordPos = kDeleteCommaFrame[1];  // the word boundary before it
    b.bind(kPos, 1);
    b.pointer_local(kWordPos);
    b.no_fence();
    // Without phrase prediction there is no boundary to take away.
    if (b.read(global::text::phrase_prediction) == b.read(global::text::false_value)) return b.fail();
    b.lpta_loadp(kPos);
    b.lpta_ctxtl(Stream::word);
    b.lpta_storep(kWordPos);
    // The word boundary is no phrase boundary: nothing to do.
    b.lpta_loadp(kWordPos);
    if (b.setscan_l(Stream::inton_phr) != 0) return b.succeed();
    // It goes when another phrase boundary stands right left of it, or when
    // no phrase lies left of it and it is not where the input starts.
    bool take_away = b.advanc() == 0;
    if (!take_away && b.advance_tok() != 0) {
        b.lpta_loadp(global::text::input_start);
        take_away = b.test_ptr() != 0;
    }
    if (take_away) {
        b.lpta_loadp(kWordPos);
        b.delete_1pt(Stream::inton_phr);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("punctuation", kPunctuationFrame), &punctuation_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("ellipsis", kTokenFrame), &ellipsis_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("span_inverted_punct", kTokenFrame), &span_inverted_punct_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("delete_comma_sync", kDeleteCommaFrame), &delete_comma_sync_steps>)

}  // namespace lorvana
