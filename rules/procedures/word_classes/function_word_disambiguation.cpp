// The choice of an unstressed function word still unclassified, in rule
// module f61_31: the ambiguous words, known by their letters (a, um, uma,
// esse, este, nos, por, se, são) or by the subcategory of pelo and its
// forms, go to the procedure that reads their neighbours; a pronoun or
// determiner (o, os) and a determiner or noun go to the shared choices.
// What the procedure answers does not matter: the word has been handed
// on.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;

constexpr std::uint8_t kPelo = value_of(Stream::word, "subcat", "pelo");
constexpr std::uint8_t kPronounOrDeterminer = value_of(Stream::word, "cat2", "pro_det");
constexpr std::uint8_t kDeterminerOrNoun = value_of(Stream::word, "cat2", "det_nounadj");

constexpr auto kWordFrame = frame(kPointer, kPointer);
constexpr Local kStart = kWordFrame[0];  // parameter 1
constexpr Local kEnd = kWordFrame[1];    // parameter 2

// Are the word's letters exactly `letters`?
bool spelt(RuleBody& b, Constant letters, std::uint8_t count) { return letters_are(b, kStart, kEnd, letters, count); }

// Is the word um followed by a (uma)?
bool spelt_uma(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::inp, kStart) && then(b, kc::word_um, 2) && then(b, kc::letter_a) &&
           scan_steps::scan_is_at(b, kEnd);
}

std::int32_t disambig_por_functword_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    // The first rule that holds hands the word on; the letter rules come
    // first, so a pelo spelt as none of them, and a pronoun or determiner
    // that is no esse or este, go by their classes.
    if (spelt(b, kc::letter_a, 1)) {
        b.call<"disambiguate_a">(kStart, kEnd);
    } else if (spelt(b, kc::word_um, 2) || spelt_uma(b)) {
        b.call<"disambiguate_um">(kStart, kEnd);
    } else if (spelt(b, kc::word_esse, 4)) {
        b.call<"disambiguate_esse">(kStart, kEnd);
    } else if (spelt(b, kc::word_este, 4)) {
        b.call<"disambiguate_este">(kStart, kEnd);
    } else if (spelt(b, kc::word_nos, 3)) {
        b.call<"disambiguate_nos">(kStart, kEnd);
    } else if (own(b, kStart, kSubcat, kPelo)) {
        b.call<"disambiguate_pelo">(kStart, kEnd);
    } else if (spelt(b, kc::word_por, 3)) {
        b.call<"disambiguate_por">(kStart, kEnd);
    } else if (spelt(b, kc::plural_es, 2)) {
        b.call<"disambiguate_se">(kStart, kEnd);
    } else if (spelt(b, kc::word_sao, 3)) {
        b.call<"disambiguate_sao">(kStart, kEnd);
    } else if (own(b, kStart, kCat2, kPronounOrDeterminer)) {
        b.call<"pro_vs_det">(kStart, kEnd);
    } else if (own(b, kStart, kCat2, kDeterminerOrNoun)) {
        b.call<"det_vs_nounadj">(kStart, kEnd);
    } else {
        return b.fail();
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambig_por_functword", kWordFrame), &disambig_por_functword_steps>)

}  // namespace lorvana
