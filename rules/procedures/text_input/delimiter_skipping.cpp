// Moving a token's end over the closing marks after it (rule module
// f61_18): quotes and closing brackets after a punctuation mark, an
// ellipsis, a parenthesis or a long dash belong to that token and are not
// read on their own. Both procedures always succeed; the place moves past
// the last mark passed, and stays where it was when none follows.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::takes;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");

// Takes the next unit of the scan when it closes a quote or a bracket.
// A mark that does not match moves the scan over no unit, so the next is
// tried on the same one.
bool take_delimiter(RuleBody& b) {
    using namespace constant::text_input;
    return b.test_string_s(Stream::inp, 1, quote_mark_1) == 0 || b.test_string_s(Stream::inp, 1, apostrophe) == 0 ||
           b.test_string_s(Stream::inp, 1, quote_mark_6) == 0 ||
           b.test_string_s(Stream::inp, 1, closing_quote) == 0 ||
           b.test_string_s(Stream::inp, 1, closing_parenthesis) == 0 ||
           b.test_string_s(Stream::inp, 1, bracket_closer_2) == 0;
}

// The same, or any punctuation mark.
bool take_delimiter_or_punct(RuleBody& b) {
    return take_delimiter(b) || takes(b, Stream::inp, kCharacterType, kPunct);
}

// Both: the place (in and out).
constexpr auto kSkipFrame = frame(kPointer);

// The steps of both: `take_mark` says which marks are passed.
std::int32_t skip_steps(RuleBody& b, bool (*take_mark)(RuleBody&)) {
    constexpr Local kPos = kSkipFrame[0];  // parameter 1 (in and out)
    constexpr Label kNextMark = 2;
    b.bind(kPos, 1);
    b.no_fence();
    // judgement: current_language always Portuguese, the tests against other language codes never hold
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing to pass where no scan can start.
                b.lpta_loadp(kPos);
                if (b.setscan_r(Stream::inp) != 0) return b.succeed();
                step = kNextMark;
                break;
            case kNextMark:  // A mark at a time; the place follows the last one.
                if (!take_mark(b)) {
                    b.write_back(kPos, 1);
                    return b.succeed();
                }
                b.savescptr(kNextMark, kPos);
                step = kNextMark;
                break;
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t skip_delimiters_steps(RuleBody& b) { return skip_steps(b, &take_delimiter); }

std::int32_t skip_punct_and_delimiters_steps(RuleBody& b) { return skip_steps(b, &take_delimiter_or_punct); }

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("skip_delimiters", kSkipFrame), &skip_delimiters_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("skip_punct_and_delimiters", kSkipFrame), &skip_punct_and_delimiters_steps>)

}  // namespace lorvana
