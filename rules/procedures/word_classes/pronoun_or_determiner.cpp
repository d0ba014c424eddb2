// Two choices of rule module f61_31 that the function-word rules share: a
// word that may be a pronoun or a determiner (o, aquele, esse) is a
// determiner before a noun and a pronoun after an enclitic hyphen, before
// a preposition, a verb form or a relative, or at its phrase's end (quero
// esse.); and a word that may be a determiner or a noun (a possessive) is
// a noun after a definite determiner (o meu). With no such context each
// waits for the driver's last pass, where an unstressed word is the
// determiner.
#include <cstdint>

#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace word_classes;

constexpr std::uint8_t kUndefined = value_of(Stream::word, "category", "undef");
constexpr std::uint8_t kBare = value_of(Stream::word, "category", "bare");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kNotDetermined = value_of(Stream::word, "cat2", "nondef");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");

// The word, and pro_vs_det the reading it has chosen.
constexpr auto kChoiceFrame = frame(kPointer, kPointer, kShort);
constexpr Local kStart = kChoiceFrame[0];    // parameter 1
constexpr Local kEnd = kChoiceFrame[1];      // parameter 2
constexpr Local kReading = kChoiceFrame[2];  // pro_vs_det: a reading code, 0 while none is chosen

std::int32_t pro_vs_det_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
    b.move_i(kReading, 0);
    if (after_hyphen(b, kStart) && mark_word(b, kStart, kEnd, kSubcat, kObject)) {
        // Rule 1: an enclitic (vi-o), an object at once.
        b.copyvar(kReading, global::wcat_5);
    } else if (next_has(b, kEnd, kCategory, kNounAdj)) {
        // Rule 2: before a noun or an adjective (o livro).
        b.copyvar(kReading, global::wcat_4);
    } else if (at_next(b, kEnd) &&
               (has(b, kCategory, kPreposition) || has(b, kCat2, kInflected) || has(b, kCategory, kRelative))) {
        // Rule 3: before a preposition, a verb form or a relative (o de
        // cima, o viu, o que).
        b.copyvar(kReading, global::wcat_5);
    } else if (phrase_ends_at(b, kEnd)) {
        // Rule 4: the last word of its phrase (quero esse.).
        b.copyvar(kReading, global::wcat_5);
    } else if (!last_pass(b)) {
        // Rule 5: the neighbours may still be classified.
        return b.fail();
    } else {
        // Rule 6: an unstressed word is the determiner, any other the pronoun.
        b.copyvar(kReading, at_word(b, kStart) && unstressed_at_scan(b) ? global::wcat_4 : global::wcat_5);
    }
    mark_word(b, kStart, kEnd, kCat2, reading_is(b, kReading, global::wcat_4) ? kDeterminer : kPronoun);
    if (own(b, kStart, kCategory, kUndefined)) mark_word(b, kStart, kEnd, kCategory, kBare);
    return b.succeed();
}

std::int32_t det_vs_nounadj_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    // After a definite determiner it is a noun (o meu).
    if (at_previous(b, kStart) && has(b, kCat2, kDeterminer) && has(b, kSubcat, kDefinite) &&
        mark_word(b, kStart, kEnd, kCategory, kNounAdj) && mark_word(b, kStart, kEnd, kCat2, kNotDetermined)) {
        return b.succeed();
    }
    if (!last_pass(b)) return b.fail();
    // In the last pass, a determiner (meu livro).
    return mark_word(b, kStart, kEnd, kCategory, kBare) && mark_word(b, kStart, kEnd, kCat2, kDeterminer) ? b.succeed()
                                                                                                       : b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("pro_vs_det", kChoiceFrame), &pro_vs_det_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("det_vs_nounadj", kChoiceFrame), &det_vs_nounadj_steps>)

}  // namespace lorvana
