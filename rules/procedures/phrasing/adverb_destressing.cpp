// Adverbs that lose their accent to the word they lean on: mais between a
// pre-nominal word and a noun (muito mais dinheiro), and
// an accented adverb before a verb, a preposition, an infinitive or a
// gerund (já saiu, sempre a correr), except mais and muito, which keep
// theirs (muito gosto), and except the first word of the major phrase.
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/word_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using word_tests::has;
namespace gp = global::phrasing;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
consteval std::uint8_t subcat(const char* v) { return value_of(Stream::word, "subcat", v); }
consteval std::uint8_t category(const char* v) { return value_of(Stream::word, "category", v); }
consteval std::uint8_t cat2(const char* v) { return value_of(Stream::word, "cat2", v); }

// The word's edges; the end is handed back as it came.
constexpr auto kDestressAdverbsFrame = frame(kPointer, kPointer);
constexpr Local kWordStart = kDestressAdverbsFrame[0];  // parameter 1
constexpr Local kWordEnd = kDestressAdverbsFrame[1];    // parameter 2

// mais after a pre-nominal word and before a noun.
bool mais_before_noun(RuleBody& b) {
    return scan_left_from(b, Stream::word, kWordStart) && has(b, kSubcat, subcat("leftnp")) && passes(b) &&
           scan_right_from(b, Stream::word, kWordStart) && has(b, kSubcat, subcat("mais")) && passes(b) &&
           has(b, kCategory, category("nounadj")) && passes(b);
}

// An adverb (not mais, not muito) before a verb form or a preposition,
// not opening the major phrase.
bool adverb_before_verb(RuleBody& b) {
    if (place_tests::same_place(b, kWordStart, gp::stretch_start_ptr)) return false;
    if (!(scan_right_from(b, Stream::word, kWordStart) && has(b, kCategory, category("adv")) &&
          !has(b, kSubcat, subcat("mais")) && !has(b, kSubcat, subcat("muito")) && passes(b))) {
        return false;
    }
    return (has(b, kCategory, category("verb")) || has(b, kCategory, category("prep")) ||
            has(b, kCat2, cat2("inf")) || has(b, kCat2, cat2("prespart"))) &&
           passes(b);
}

std::int32_t destress_adverbs_steps(RuleBody& b) {
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    stress_fence(b);
    const bool destressed =
        mais_before_noun(b) ||
        (scan_right_from(b, Stream::word, kWordStart) && !level_below(b, gp::accent_stress_level) &&
         adverb_before_verb(b));
    if (!destressed) return b.fail();
    b.call<"mark_word_stress">(kWordStart, gp::zero_stress_level);
    b.write_back(kWordEnd, 2);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("destress_adverbs", kDestressAdverbsFrame), &destress_adverbs_steps>)

}  // namespace lorvana
