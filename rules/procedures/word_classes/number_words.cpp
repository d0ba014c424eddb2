// The number words of rule module f61_31: a cardinal or an ordinal read
// out of digits, or written in letters, is a noun or adjective of the
// subcategory num. The plural cardinals are listed whole (dois, três, cem,
// milhões); the others by their stem before -o or -a, with -s for the
// plural (duzentas, primeiro, décimos); a few are listed whole and keep
// the number they had (milhão).
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::keep_scan_place;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::string_after;
using set_lookup::span_in_set;

constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNumberWord = value_of(Stream::word, "subcat", "num");

constexpr std::int16_t kPluralNumberWords = 26;  // set dictionary
constexpr std::int16_t kNumberStems = 27;        // set dictionary

// The word, the number code, and where the stem ends.
constexpr auto kNumbersFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr Local kStart = kNumbersFrame[0];  // parameter 1
constexpr Local kEnd = kNumbersFrame[1];    // parameter 2
constexpr Local kCode = kNumbersFrame[2];
constexpr Local kStemEnd = kNumbersFrame[3];

// A number word: nounadj, num, and the number the code gives (code 0:
// the number it had); false when a mark cannot be made.
bool marked_with(RuleBody& b, Var code) {
    b.copyvar(kCode, code);
    if (!mark_word(b, kStart, kEnd, kCategory, kNounAdj) || !mark_word(b, kStart, kEnd, kSubcat, kNumberWord)) {
        return false;
    }
    b.call<"mark_number">(kStart, kEnd, kCode);
    return true;
}

// The o or a of a number word's ending, at the scan (reading leftward).
bool o_or_a(RuleBody& b) { return then(b, kc::letter_o) || then(b, kc::letter_a); }

// Is the stem that ends where the scan stands a number word's? The stem's
// end is kept.
bool stem_listed(RuleBody& b, Label label) {
    keep_scan_place(b, label, kStemEnd);
    return span_in_set(b, kStart, kStemEnd, kNumberStems);
}

std::int32_t mark_numbers_steps(RuleBody& b) {
    constexpr Label kStemReading = 1;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kCode);
    b.pointer_local(kStemEnd);
    b.fence(0, kc::empty_fence);
    b.move_i(kCode, 0);
    // Each reading in turn; one whose marks cannot be made hands the word
    // on to the next. The one-letter number word: singular.
    if (string_after(b, Stream::inp, kStart, kc::one_letter_number) && scan_is_at(b, kEnd) &&
        marked_with(b, global::number_sg)) {
        return b.succeed();
    }
    // A plural cardinal listed whole (três, cem, milhões).
    if (span_in_set(b, kStart, kEnd, kPluralNumberWords) && marked_with(b, global::number_pl)) return b.succeed();
    // A stem before -os or -as (duzentas), then before -o or -a
    // (primeiro), then the whole word, which keeps its number (milhão).
    // judgement: mark_numbers the code follows from the reading that found
    // the stem (plural, singular, none), so the pointer that records a
    // plural ending is not kept.
    if (!scan_left_from(b, Stream::inp, kEnd)) return b.fail();
    if (then(b, kc::plural_s) && o_or_a(b) && stem_listed(b, kStemReading) && marked_with(b, global::number_pl)) {
        return b.succeed();
    }
    if (scan_left_from(b, Stream::inp, kEnd) && o_or_a(b) && stem_listed(b, kStemReading) &&
        marked_with(b, global::number_sg)) {
        return b.succeed();
    }
    b.move_i(kCode, 0);
    if (span_in_set(b, kStart, kEnd, kNumberStems) && marked_with(b, kCode)) return b.succeed();
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_numbers", kNumbersFrame), &mark_numbers_steps>)

}  // namespace lorvana
