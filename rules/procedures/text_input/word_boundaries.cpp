// Where words and tokens begin and end (rule module f61_18, the position
// tests that the token procedures share), and the one edit among them:
// separate_tokens, which splits a token that runs on past a word.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::different_places;
using scan_steps::string_before;
using text_input::token_separator_before;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kDelimiter = value_of(Stream::inp, "character_type", "eow_dlmtr");

// Matches one of the characters that may stand between a word and the
// space (or the start) before it, in the scan's direction. The two quote
// marks beyond quote mark 1 and the apostrophe are the opening ones, “
// and «: quote mark 4 is a value no reading produces. A character
// that does not match moves the scan over no unit, so the next is tried
// on the same one.
bool skip_before_word(RuleBody& b) {
    using namespace constant::text_input;
    return b.test_string_s(Stream::inp, 1, opening_parenthesis) == 0 ||
           b.test_string_s(Stream::inp, 1, bracket_opener_2) == 0 ||
           b.test_string_s(Stream::inp, 1, bracket_opener_3) == 0 ||
           b.test_string_s(Stream::inp, 1, quote_mark_1) == 0 || b.test_string_s(Stream::inp, 1, apostrophe) == 0 ||
           b.test_string_s(Stream::inp, 1, opening_quote) == 0 || b.test_string_s(Stream::inp, 1, quote_mark_5) == 0;
}

// Matches one unit that may trail a token: punctuation, or a quote,
// bracket or hyphen.
bool skip_at_token_end(RuleBody& b) {
    using namespace constant::text_input;
    if (b.testFldeq(Stream::inp, kCharacterType, kPunct) == 0) return b.advance_tok() == 0;
    return b.test_string_s(Stream::inp, 1, quote_mark_1) == 0 || b.test_string_s(Stream::inp, 1, apostrophe) == 0 ||
           b.test_string_s(Stream::inp, 1, closing_parenthesis) == 0 ||
           b.test_string_s(Stream::inp, 1, opening_parenthesis) == 0 ||
           b.test_string_s(Stream::inp, 1, bracket_closer_2) == 0 ||
           b.test_string_s(Stream::inp, 1, bracket_closer_3) == 0 ||
           b.test_string_s(Stream::inp, 1, opening_quote) == 0 ||
           b.test_string_s(Stream::inp, 1, constant::word_classes::hyphen) == 0;
}

// end_of_word: the place, and the sync after a run of apostrophes.
constexpr auto kEndOfWordFrame = frame(kPointer, kPointer);
// beg_of_word, end_of_token, separate_tokens: the place.
constexpr auto kPlaceFrame = frame(kPointer);
// inside_orig_inp_token: the place, and the count boundary before it.
constexpr auto kInsideTokenFrame = frame(kPointer, kPointer);
// between_proper_names: the two places, then the bounds of the word after
// the second and of the word before the first.
constexpr auto kBetweenNamesFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t end_of_word_steps(RuleBody& b) {
    constexpr Local kAt = kEndOfWordFrame[0];     // parameter 1
    constexpr Local kAfter = kEndOfWordFrame[1];  // a sync right after the apostrophes
    constexpr Label kApostrophes = 2;
    constexpr Label kMore = 3;
    constexpr Label kAfterRun = 4;
    constexpr Label kNoEnd = 5;
    b.bind(kAt, 1);
    b.pointer_local(kAfter);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Punctuation or a delimiter follows, or the input ends here.
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) == 0) {
                    if (b.testFldeq(Stream::inp, kCharacterType, kPunct) == 0 ||
                        b.testFldeq(Stream::inp, kCharacterType, kDelimiter) == 0) {
                        b.advance_tok();
                        return b.succeed();
                    }
                    b.lpta_loadp(global::text::input_end);
                    if (b.test_ptr() == 0) return b.succeed();
                }
                step = kApostrophes;
                break;
            case kApostrophes:  // Otherwise apostrophes, one at least, and a word end after
                                // them (step 5 when none follows).
                b.starttest(kNoEnd);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) != 0 ||
                    b.test_string_s(Stream::inp, 1, constant::text_input::apostrophe) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kMore;
                break;
            case kMore:  // As many as follow: each round leaves the run so far to fall back on.
                b.bspush_ca_scan(kAfterRun);
                step = b.test_string_s(Stream::inp, 1, constant::text_input::apostrophe) != 0 ? b.backtrack() : kMore;
                break;
            case kAfterRun:  // Does a word end at a sync after the run? Each sync there in
                             // turn, then the run one apostrophe shorter.
                b.savescptr(kAfterRun, kAfter);
                if (b.call<"end_of_word">(kAfter) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:  // Step 5: no run of apostrophes ends the word.
                return b.fail_at(step, kNoEnd);
        }
    }
}

std::int32_t beg_of_word_steps(RuleBody& b) {
    constexpr Local kAt = kPlaceFrame[0];  // parameter 1
    constexpr Label kSkipped = 2;
    constexpr Label kSkip = 3;
    constexpr Label kBefore = 4;
    constexpr Label kNoBegin = 5;
    b.bind(kAt, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1: {  // A slash or a dash right before opens a word.
                using namespace constant::text_input;
                if (string_before(b, Stream::inp, kAt, slash) || string_before(b, Stream::inp, kAt, constant::word_classes::hyphen) ||
                    string_before(b, Stream::inp, kAt, dash_char_4) || string_before(b, Stream::inp, kAt, dash_char_3) ||
                    string_before(b, Stream::inp, kAt, dash_char_2)) {
                    return b.succeed();
                }
                step = kSkipped;
                break;
            }
            case kSkipped:  // Otherwise a space or the start of the input, maybe with
                            // brackets and quotes between it and the word (step 5 when not).
                b.starttest(kNoBegin);
                b.lpta_loadp(kAt);
                step = b.setscan_l(Stream::inp) != 0 ? b.backtrack() : kSkip;
                break;
            case kSkip:  // As many brackets and quotes leftward as stand there; each round
                         // leaves the ones passed so far to fall back on.
                // judgement: in_brackets its two opening characters are matched here, the procedure is not called
                // judgement: quote_mark its two further quote marks are matched here, the procedure is not called
                b.bspush_ca_scan(kBefore);
                step = skip_before_word(b) ? kSkip : b.backtrack();
                break;
            case kBefore:  // The start of the input, or a space, before them.
                b.lpta_loadp(global::text::input_start);
                if (b.test_ptr() == 0) return b.succeed();
                // judgement: space its constant is matched here, the procedure is not called
                if (b.test_string_s(Stream::inp, 1, constant::text_input::space_tested) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:  // Step 5: the place follows a letter, a digit or another mark.
                return b.fail_at(step, kNoBegin);
        }
    }
}

std::int32_t end_of_token_steps(RuleBody& b) {
    constexpr Local kAt = kPlaceFrame[0];  // parameter 1
    constexpr Label kSkip = 2;
    constexpr Label kBoundary = 3;
    constexpr Label kNoEnd = 4;
    b.bind(kAt, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // While an expansion is being read again, only its end ends a token.
                if (different_places(b, global::text::end_reproc_string, global::text::null_ptr) &&
                    different_places(b, global::text::end_reproc_string, kAt)) {
                    return b.fail();
                }
                b.starttest(kNoEnd);
                b.lpta_loadp(kAt);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kSkip;
                break;
            case kSkip:  // Pass the punctuation, quotes and brackets that trail the token,
                         // as many as stand there; each round leaves the ones passed so far
                         // to fall back on.
                // judgement: in_brackets the two of its characters taken at a token end are the closers
                b.bspush_ca_scan(kBoundary);
                step = skip_at_token_end(b) ? kSkip : b.backtrack();
                break;
            case kBoundary:  // A token as read ends here: a count boundary among the syncs.
                if (b.test_synch(kBoundary, 1, constant::text_input::token_boundaries) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:  // Step 4: no token boundary follows.
                return b.fail_at(step, kNoEnd);
        }
    }
}

std::int32_t separate_tokens_steps(RuleBody& b) {
    constexpr Local kAt = kPlaceFrame[0];  // parameter 1
    b.bind(kAt, 1);
    b.no_fence();
    // A word that already ends here needs no separator.
    if (b.call<"end_of_word">(kAt) == 0) return b.fail();
    token_separator_before(b, kAt);
    return b.succeed();
}

std::int32_t inside_orig_inp_token_steps(RuleBody& b) {
    constexpr Local kAt = kInsideTokenFrame[0];         // parameter 1
    constexpr Local kCountStart = kInsideTokenFrame[1];  // the count boundary before it
    b.bind(kAt, 1);
    b.pointer_local(kCountStart);
    b.no_fence();
    // The count boundary at or before the place: lpta_movel moves only from
    // a sync of char_count, and a place inside a token is none.
    // judgement: lpta_ctxtl places the pointer on char_count before lpta_movel, else an inner place stays put
    b.lpta_loadp(kAt);
    b.lpta_ctxtl(Stream::char_count);
    b.lpta_movel(Stream::char_count);
    b.lpta_storep(kCountStart);
    // The first word boundary of the token as read, and a word after it...
    b.lpta_loadp(kCountStart);
    if (b.lpta_tstctxtr(Stream::word) != 0 || b.setscan_r(Stream::word) != 0) return b.fail();
    // ...where the place is not that boundary itself.
    b.lpta_loadp(kAt);
    if (b.test_ptr() == 0) return b.fail();
    if (b.advance_tok() != 0) return b.fail();
    return b.succeed();
}

std::int32_t between_proper_names_steps(RuleBody& b) {
    constexpr Local kLeft = kBetweenNamesFrame[0];       // parameter 1: a name must end before it
    constexpr Local kRight = kBetweenNamesFrame[1];      // parameter 2: a name must follow it
    constexpr Local kNextStart = kBetweenNamesFrame[2];  // the word after `right`
    constexpr Local kNextEnd = kBetweenNamesFrame[3];
    constexpr Local kPrevStart = kBetweenNamesFrame[4];  // the word before `left`
    constexpr Local kPrevEnd = kBetweenNamesFrame[5];
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.pointer_local(kNextStart);
    b.pointer_local(kNextEnd);
    b.pointer_local(kPrevStart);
    b.pointer_local(kPrevEnd);
    b.no_fence();
    if (b.call<"find_next_word">(kRight, kNextStart, kNextEnd) != 0) return b.fail();
    if (b.call<"find_previous_word">(kPrevStart, kPrevEnd, kLeft) != 0) return b.fail();
    if (b.call<"is_proper_name">(kNextStart) != 0) return b.fail();
    if (b.call<"is_proper_name">(kPrevStart) != 0) return b.fail();
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("end_of_word", kEndOfWordFrame), &end_of_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("beg_of_word", kPlaceFrame), &beg_of_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("end_of_token", kPlaceFrame), &end_of_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("separate_tokens", kPlaceFrame), &separate_tokens_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("inside_orig_inp_token", kInsideTokenFrame), &inside_orig_inp_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("between_proper_names", kBetweenNamesFrame), &between_proper_names_steps>)

}  // namespace lorvana
