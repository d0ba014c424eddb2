// Words that end a major phrase without an accent of their own: a place
// adverb (Ele mora aqui), or a time word after a noun or a name (Chego
// sábado amanhã), but not the first word of the major phrase, nor a word
// after a form of ser or estar (É aqui, Está hoje), where it is the point
// of the sentence.
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
namespace gp = global::phrasing;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
consteval std::uint8_t subcat(const char* v) { return value_of(Stream::word, "subcat", v); }
consteval std::uint8_t category(const char* v) { return value_of(Stream::word, "category", v); }

// The word's edges; the end is handed back as it came.
constexpr auto kWordFrame = frame(kPointer, kPointer);
constexpr Local kWordStart = kWordFrame[0];  // parameter 1
constexpr Local kWordEnd = kWordFrame[1];    // parameter 2

// The word at the scan is crossed and was the last of the major phrase.
bool ends_major_phrase(RuleBody& b) { return passes(b) && scan_is_at(b, gp::major_phrase_end_ptr); }

std::int32_t is_postnuclear_expr_steps(RuleBody& b) {
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    stress_fence(b);
    // The first word of the major phrase, or a word after ser or estar.
    if (place_tests::same_place(b, kWordStart, gp::stretch_start_ptr)) return b.fail();
    if (scan_left_from(b, Stream::word, kWordStart) &&
        (unit_has(b, Stream::word, kSubcat, subcat("ser")) || unit_has(b, Stream::word, kSubcat, subcat("estar"))) &&
        passes(b)) {
        return b.fail();
    }
    // A place adverb that ends the major phrase.
    if (scan_right_from(b, Stream::word, kWordStart) && unit_has(b, Stream::word, kCategory, category("adv")) &&
        unit_has(b, Stream::word, kSubcat, subcat("placex")) && ends_major_phrase(b)) {
        return b.succeed();
    }
    // A time word that ends it after a noun or a name (not after mais or
    // muito).
    const bool after_noun =
        scan_left_from(b, Stream::word, kWordStart) &&
        (unit_has(b, Stream::word, kCategory, category("nounadj")) ||
         unit_has(b, Stream::word, kSubcat, subcat("prop_name"))) &&
        !unit_has(b, Stream::word, kSubcat, subcat("mais")) && !unit_has(b, Stream::word, kSubcat, subcat("muito")) &&
        passes(b);
    if (after_noun && scan_right_from(b, Stream::word, kWordStart) &&
        unit_has(b, Stream::word, kSubcat, subcat("timex")) && ends_major_phrase(b)) {
        return b.succeed();
    }
    return b.fail();
}

std::int32_t destress_postnuclear_expr_steps(RuleBody& b) {
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    stress_fence(b);
    // Only an accented word has an accent to lose.
    if (!scan_right_from(b, Stream::word, kWordStart) || level_below(b, gp::accent_stress_level)) return b.fail();
    if (b.call<"is_postnuclear_expr">(kWordStart, kWordEnd) != 0) return b.fail();
    b.call<"mark_word_stress">(kWordStart, gp::zero_stress_level);
    b.write_back(kWordEnd, 2);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_postnuclear_expr", kWordFrame), &is_postnuclear_expr_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("destress_postnuclear_expr", kWordFrame), &destress_postnuclear_expr_steps>)

}  // namespace lorvana
