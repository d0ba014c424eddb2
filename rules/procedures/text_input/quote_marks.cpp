// Quote marks and apostrophes (rule module f61_18): a quote mark is a
// silent token of its own; an apostrophe standing alone is spoken by its
// name, one inside a word stays in it, set apart from the letters; whether
// a stretch is quoted; and the apostrophes that end a word are set apart
// from it.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using text_input::enclosed_by;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kUndefined = value_of(Stream::inp, "character_type", "undefined");

constexpr Constant kApostrophe = constant::text_input::apostrophe;
constexpr Constant kSpace = constant::text_input::space_tested;

// Matches one quote mark at the scan, in the order the marks are tried. A
// mark that does not match moves the scan over no unit, so the next is
// tried on the same one.
bool take_quote_mark(RuleBody& b) {
    using namespace constant::text_input;
    return b.test_string_s(Stream::inp, 1, quote_mark_1) == 0 || b.test_string_s(Stream::inp, 1, apostrophe) == 0 ||
           b.test_string_s(Stream::inp, 1, opening_quote) == 0 ||
           b.test_string_s(Stream::inp, 1, quote_mark_4) == 0 ||
           b.test_string_s(Stream::inp, 1, closing_quote) == 0 ||
           b.test_string_s(Stream::inp, 1, quote_mark_5) == 0 || b.test_string_s(Stream::inp, 1, quote_mark_6) == 0;
}

// quote_mark, apostrophe: the token and its end (out); apostrophe also
// the place its test starts from.
constexpr auto kQuoteMarkFrame = frame(kPointer, kPointer);
constexpr auto kApostropheFrame = frame(kPointer, kPointer, kPointer);
// in_quotes: the two places.
constexpr auto kInQuotesFrame = frame(kPointer, kPointer);
// process_final_apostrophe: the word's start (not read), its end (in and
// out), and the place before the apostrophe.
constexpr auto kFinalApostropheFrame = frame(kPointer, kPointer, kPointer);

std::int32_t quote_mark_steps(RuleBody& b) {
    constexpr Local kTok = kQuoteMarkFrame[0];     // parameter 1
    constexpr Local kTokEnd = kQuoteMarkFrame[1];  // parameter 2 (out)
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    // A quote mark is a token of its own and says nothing: no class, no word.
    if (!scan_right_from(b, Stream::inp, kTok) || !take_quote_mark(b)) return b.fail();
    keep_scan_place(b, 1, kTokEnd);
    b.write_back(kTokEnd, 2);
    return b.succeed();
}

std::int32_t apostrophe_steps(RuleBody& b) {
    constexpr Local kTok = kApostropheFrame[0];     // parameter 1
    constexpr Local kTokEnd = kApostropheFrame[1];  // parameter 2 (out)
    constexpr Local kP = kApostropheFrame[2];       // where the test starts
    constexpr Label kAlone = 2;
    constexpr Label kRightSide = 3;
    constexpr Label kNamed = 4;
    constexpr Label kInWord = 5;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kP);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The token is an apostrophe; it ends after it.
                if (!string_after(b, Stream::inp, kTok, kApostrophe)) return b.fail();
                keep_scan_place(b, 1, kTokEnd);
                step = kAlone;
                break;
            case kAlone:  // Alone: a space before it, or the start of the input.
                // judgement: space its constant is matched here, the procedure is not called
                if (!scan_left_from(b, Stream::inp, kTok)) {
                    step = kInWord;
                    break;
                }
                b.copyvar(kP, kTok);
                if (b.test_string_s(Stream::inp, 1, kSpace) == 0 ||
                    (scan_left_from(b, Stream::inp, kP) && scan_is_at(b, global::text::input_start))) {
                    step = kRightSide;
                    break;
                }
                step = kInWord;
                break;
            case kRightSide:  // And a space after it, or the end of the input.
                if ((scan_right_from(b, Stream::inp, kP) && passes(b) && b.test_string_s(Stream::inp, 1, kSpace) == 0) ||
                    (scan_right_from(b, Stream::inp, kP) && passes(b) && scan_is_at(b, global::text::input_end))) {
                    step = kNamed;
                    break;
                }
                step = kInWord;
                break;
            case kNamed:  // A lone apostrophe is spoken by its name.
                b.call<"single_chars">(kTok, kTokEnd);
                b.write_back(kTokEnd, 2);
                return b.succeed();
            case kInWord:  // Any other stays in the text, no longer a letter.
                b.lpta_loadp(kTok);
                b.rpta_loadp(kTokEnd);
                if (b.mark_s(Stream::inp, kCharacterType, kUndefined, 0) != 0) return b.fail();
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t in_quotes_steps(RuleBody& b) {
    constexpr Local kLeft = kInQuotesFrame[0];   // parameter 1
    constexpr Local kRight = kInQuotesFrame[1];  // parameter 2
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.no_fence();
    using namespace constant::text_input;
    // Only the three pairs count, each with its own closing mark.
    if (enclosed_by(b, kLeft, kRight, apostrophe, apostrophe) || enclosed_by(b, kLeft, kRight, quote_mark_1, quote_mark_1) ||
        enclosed_by(b, kLeft, kRight, opening_quote, closing_quote)) {
        return b.succeed();
    }
    return b.fail();
}

std::int32_t process_final_apostrophe_steps(RuleBody& b) {
    constexpr Local kStart = kFinalApostropheFrame[0];  // parameter 1, not read
    constexpr Local kEnd = kFinalApostropheFrame[1];    // parameter 2 (in and out)
    constexpr Local kP = kFinalApostropheFrame[2];      // the place before the apostrophe
    constexpr Label kDone = 2;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kP);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An apostrophe ends the word: it is set apart from the
                     // letters, and the word ends before it. Again for the one
                     // before it, as long as there are any.
                if (!string_before(b, Stream::inp, kEnd, kApostrophe)) {
                    step = kDone;
                    break;
                }
                keep_scan_place(b, 1, kP);
                b.lpta_loadp(kP);
                b.rpta_loadp(kEnd);
                b.mark_s(Stream::inp, kCharacterType, kUndefined, 0);
                b.copyvar(kEnd, kP);
                break;
            case kDone:
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("quote_mark", kQuoteMarkFrame), &quote_mark_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("apostrophe", kApostropheFrame), &apostrophe_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("in_quotes", kInQuotesFrame), &in_quotes_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("process_final_apostrophe", kFinalApostropheFrame), &process_final_apostrophe_steps>)

}  // namespace lorvana
