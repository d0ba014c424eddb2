// Normalising the input token by token (rule module f61_18, the driving
// part): every token position of the input read so far is offered to the
// token procedures in a fixed order, and a handled token is built into
// words and phrases; with the per-token reset, the collapse of a doubled
// space and the space token itself.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;
using text_input::before_next_unit;
using text_input::no_unit_between;

// What became of a token position offered to the token procedures.
enum class Offer : std::uint8_t {
    unhandled,  // no procedure took it (cannot happen: misc_chars ends the list)
    finished,   // a procedure handled it and set its end
    rewritten,  // a procedure rewrote the input there: offer it again
};

// The token procedures in the order they are offered a token: the first
// that succeeds decides. misc_chars closes the list whatever it answers.
Offer offer_token(RuleBody& b, Local tok, Local tokend) {
    if (b.call<"space">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"process_annotation">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"ellipsis">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"three_letter_extension">(tok) == 0) return Offer::rewritten;
    if (b.call<"interpret_single_char_modes">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"tok_lookup">(tok) == 0) return Offer::rewritten;
    if (b.call<"punctuation">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"parenthesis">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"apostrophe">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"email_address">(tok) == 0) return Offer::rewritten;
    if (b.call<"URL">(tok) == 0) return Offer::rewritten;
    if (b.call<"is_pathname">(tok) == 0) return Offer::rewritten;
    if (b.call<"letter_sequence">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"convert_digits_to_words">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"hyphen">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"slash">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"quote_mark">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"span_inverted_punct">(tok, tokend) == 0) return Offer::finished;
    if (b.call<"bracket">(tok, tokend) == 0) return Offer::finished;
    b.call<"misc_chars">(tok, tokend);
    return Offer::finished;
}

// The token classes that make words: the letters, digits and the like.
// None set (0), punctuation (10), an ellipsis (12) and a long dash (13)
// make none.
constexpr std::int32_t kFirstWordClass = 1;
constexpr std::int32_t kLastWordClass = 9;

// normalize_text: start and last, then tok, tokend, end and next.
constexpr auto kNormalizeTextFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
// reset_token_vars: the token (not read).
constexpr auto kResetTokenVarsFrame = frame(kPointer);
// merge_adjacent_spaces: the token, and the two syncs left of the spaces.
constexpr auto kMergeAdjacentSpacesFrame = frame(kPointer, kPointer, kPointer);
// space: the token and its end (out).
constexpr auto kSpaceFrame = frame(kPointer, kPointer);

std::int32_t normalize_text_steps(RuleBody& b) {
    constexpr Local kStart = kNormalizeTextFrame[0];   // parameter 1: norm_start
    constexpr Local kLast = kNormalizeTextFrame[1];    // parameter 2: input_last
    constexpr Local kTok = kNormalizeTextFrame[2];     // the sync before the token
    constexpr Local kTokEnd = kNormalizeTextFrame[3];  // the sync after it
    constexpr Local kEnd = kNormalizeTextFrame[4];     // the loop bound
    constexpr Local kNext = kNormalizeTextFrame[5];    // where the loop goes on
    constexpr Label kLoopTest = 5;
    constexpr Label kBody = 6;
    constexpr Label kFinish = 9;
    constexpr Label kNoToken = 10;
    b.bind(kStart, 1);
    b.bind(kLast, 2);
    b.pointer_local(kTok);
    b.pointer_local(kTokEnd);
    b.pointer_local(kEnd);
    b.pointer_local(kNext);
    b.fence(1, constant::text_input::text_fence);
    b.copyvar(kTok, global::text::null_ptr);
    b.copyvar(kTokEnd, global::text::null_ptr);
    for (Label step = 2;;) {
        switch (step) {
            case 2:  // All input is read and none is left to normalise:
                     // only the end of the input remains to be built.
                if (b.read(global::text::input_exhausted) == 1 && no_unit_between(b, kStart, kLast, Stream::inp)) {
                    b.call<"handle_end_of_ruvel">(kLast);
                    return b.succeed();
                }
                step = 3;
                break;
            case 3:  // Count the input, then walk it from its first token.
                b.assign(global::text::token_at_input_end, 0);
                b.call<"count_input">(global::text::input_char_count);
                before_next_unit(b, Stream::inp, kStart, kTok);
                before_next_unit(b, Stream::inp, kLast, kEnd);
                step = kLoopTest;
                break;
            case kLoopTest:  // Up to the last input read.
                if (same_place(b, kTok, kEnd)) return b.succeed();
                step = kBody;
                break;
            case kBody:  // A token follows: reset what the last one left
                         // and offer it to the token procedures.
                b.lpta_loadp(kTok);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0) {
                    step = kNoToken;
                    break;
                }
                b.call<"reset_token_vars">(kTok);
                b.call<"merge_adjacent_spaces">(kTok);
                // A rewritten token is offered again from its start.
                step = offer_token(b, kTok, kTokEnd) == Offer::rewritten ? kLoopTest : kFinish;
                break;
            case kFinish:  // The token is handled: its words, the length
                           // of the sentence, its phrase, the input's end.
                b.call<"init_ptr_End_reproc_string">(kTok, kTokEnd);
                if (const std::int32_t c = b.read(global::text::token_class); c >= kFirstWordClass && c <= kLastWordClass) {
                    b.call<"build_words">(kTok, kTokEnd);
                }
                b.copyvar(global::text::norm_start, kTokEnd);
                if (same_place(b, kTokEnd, global::text::input_end)) b.assign(global::text::token_at_input_end, 1);
                if (b.call<"forced_synthesis">(kTokEnd) == 0) return b.succeed();
                if (b.read(global::text::phrase_type) != 0) b.call<"build_phrases">(kTok, kTokEnd);
                if (b.read(global::text::token_at_input_end) == 1) {
                    if (b.read(global::text::input_exhausted) == 0) {
                        b.call<"create_final_sync">(global::text::norm_start, kTokEnd);
                    } else if (b.read(global::text::sentence_delimited) == 0) {
                        b.call<"handle_end_of_ruvel">(kTokEnd);
                    }
                    return b.succeed();
                }
                if (b.read(global::text::sentence_delimited) == 1) return b.succeed();
                before_next_unit(b, Stream::inp, kTokEnd, kNext);
                // The loop goes on at the next token, cut back to its frame as a
                // rule loop is: the caller's open test has every pointer this turn
                // set saved for undo, which a sentence of many tokens would pile up
                // until the backtracking stack is full.
                step = b.forall_cont_from(kLoopTest, kLoopTest, 0, kTok, kNext) == 2 ? b.backtrack() : kLoopTest;
                break;
            case kNoToken:  // No inp unit follows: nothing is left to walk.
                b.lpta_loadp(kTok);
                if (b.setscan_r(Stream::inp) != 0) return b.fail();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t reset_token_vars_steps(RuleBody& b) {
    constexpr Local kTok = kResetTokenVarsFrame[0];  // parameter 1, not read
    b.bind(kTok, 1);
    b.no_fence();
    b.assign(global::text::money_in_token, 0);
    // A digit count carries over the tokens that set no class.
    const bool counted = b.read(global::text::digit_count_flag) == 1 ||
                         (b.read(global::text::prev_digit_count_flag) == 1 && b.read(global::text::token_class) == 0);
    b.assign(global::text::prev_digit_count_flag, counted ? 1 : 0);
    b.assign(global::text::digit_count_flag, 0);
    if (const std::int32_t c = b.read(global::text::token_class); c != 0) b.assign(global::text::prev_token_class, c);
    b.assign(global::text::token_class, 0);
    b.assign(global::text::letter_seq_kind, 0);
    b.assign(global::text::abbr_found, 0);
    b.assign(global::text::digit_group_count, 0);
    b.assign(global::text::number_kind, 0);
    b.assign(global::text::phrase_type, 0);
    b.assign(global::text::hyphen_between_nums_flag, 0);
    b.assign(global::text::user_dict_error_flag, 0);
    b.assign(global::text::measure_after_slash, 0);
    return b.succeed();
}

std::int32_t merge_adjacent_spaces_steps(RuleBody& b) {
    constexpr Local kTok = kMergeAdjacentSpacesFrame[0];   // parameter 1
    constexpr Local kNear = kMergeAdjacentSpacesFrame[1];  // left of the space before the token
    constexpr Local kFar = kMergeAdjacentSpacesFrame[2];   // left of the space before that
    constexpr Label kDone = 9;
    b.bind(kTok, 1);
    b.pointer_local(kNear);
    b.pointer_local(kFar);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A space right before the token?
                     // judgement: space its constant is matched here, the procedure is not called
                b.starttest(kDone);
                b.lpta_loadp(kTok);
                if (b.setscan_l(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, constant::text_input::space_tested) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 2;
                break;
            case 2:  // And another right before that one? `near` takes each sync
                     // between the two in turn, leftward, until the unit right
                     // there is the second space (a match would pass the syncs
                     // in between, so a sync that comes first is a miss).
                b.savescptr(2, kNear);
                if (b.advanc() == 0 || b.test_string_s(Stream::inp, 1, constant::text_input::space_tested) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(3, kFar);
                step = 3;
                break;
            case 3:  // Only spaces inside one counted input token collapse.
                b.lpta_loadp(kNear);
                if (b.setscan_l(Stream::char_count) == 0) return b.succeed();
                b.lpta_loadp(kFar);
                b.rpta_loadp(kTok);
                b.insert_2pt_s(Stream::inp, 1, constant::text_input::space_tested, 0);
                return b.succeed();
            case kDone:
                return b.succeed();
            default:  // Nothing left to try, which only an abort leaves:
                      // the procedure succeeds all the same.
                if (step < 0) return b.succeed();
                return b.fail_at(step);
        }
    }
}

std::int32_t space_steps(RuleBody& b) {
    constexpr Local kTok = kSpaceFrame[0];     // parameter 1
    constexpr Local kTokEnd = kSpaceFrame[1];  // parameter 2 (out)
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    b.lpta_loadp(kTok);
    if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, constant::text_input::space_tested) != 0) return b.fail();
    b.savescptr(-1, kTokEnd);
    b.write_back(kTokEnd, 2);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("normalize_text", kNormalizeTextFrame), &normalize_text_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_token_vars", kResetTokenVarsFrame), &reset_token_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("merge_adjacent_spaces", kMergeAdjacentSpacesFrame), &merge_adjacent_spaces_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("space", kSpaceFrame), &space_steps>)

}  // namespace lorvana
