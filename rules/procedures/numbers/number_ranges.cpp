// Rule module f61_34, a hyphen between two numbers: por_hyphen_between_nums
// turns on the reading of the hyphen as "a" when the two numbers are a
// range, told by the word before them ("de 10-20", "às 10-12") or by the
// unit or counted noun after them ("10-20 anos", "20-30 pessoas"). A
// score or a code ("3-1 ontem") keeps the hyphen's other readings. The
// switch is only ever turned on here; the token rules turn it off. The
// "a" joins the first number's token, so a run spelled before it (01-05)
// gives its words their own classes back: a is the preposition.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using scan_steps::scan_is_at;
using scan_steps::string_after;

constexpr std::int16_t kMeasureAndTimeWords = 52;  // set dictionary
constexpr std::int16_t kCountedNouns = 53;         // set dictionary

// por_hyphen_between_nums: the start of the first number, the places
// before and after the hyphen, the end of the second number; then the
// word found before or after them.
constexpr auto kRangeFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kNumberStart = kRangeFrame[0];  // parameter 1
constexpr Local kHyphenStart = kRangeFrame[1];  // parameter 2
constexpr Local kHyphenEnd = kRangeFrame[2];    // parameter 3
constexpr Local kNumberEnd = kRangeFrame[3];    // parameter 4
constexpr Local kWordStart = kRangeFrame[4];
constexpr Local kWordEnd = kRangeFrame[5];

// Is the word between the two places exactly the two letters of `word`?
bool word_is(RuleBody& b, Constant word) {
    return string_after(b, Stream::inp, kWordStart, word, 2) && scan_is_at(b, kWordEnd);
}

// Is the word between the two places an entry of set dictionary `set`?
bool word_in(RuleBody& b, std::int16_t set) {
    b.lpta_rpta_loadp(kWordStart, kWordEnd);
    return b.setd_lookup(Stream::inp, set) == 0;
}

std::int32_t por_hyphen_between_nums_steps(RuleBody& b) {
    b.bind(kNumberStart, 1);
    b.bind(kHyphenStart, 2);
    b.bind(kHyphenEnd, 3);
    b.bind(kNumberEnd, 4);
    b.pointer_local(kWordStart);
    b.pointer_local(kWordEnd);
    b.no_fence();
    const bool range =
        (b.call<"find_previous_word">(kWordStart, kWordEnd, kNumberStart) == 0 &&
         (word_is(b, constant::numbers::range_word_de) || word_is(b, constant::numbers::range_word_as))) ||
        (b.call<"find_next_word">(kNumberEnd, kWordStart, kWordEnd) == 0 &&
         (word_in(b, kMeasureAndTimeWords) || word_in(b, kCountedNouns)));
    if (range) {
        b.copyvar(gm::hyphen_alt_reading, gm::hyphen_alt_reading_on);
        // judgement: por_hyphen_between_nums a spelled run before the range's a gives up its numeral classes, so that a stays the preposition
        number_words::digit_names_take_own_classes(b);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_hyphen_between_nums", kRangeFrame), &por_hyphen_between_nums_steps>)

}  // namespace lorvana
