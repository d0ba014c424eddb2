// Does a word end a minor phrase inside its intonation phrase, so that it
// takes a rising accent: a noun or pronoun before a conjunction or a
// relative (o menino que ...), a noun subject before its verb (o menino
// ainda mora ...), a noun before a determiner or a number? Never the first
// or the next-to-last word of the phrase, nor a number in "N e N", nor a
// noun in "N é A" closing the phrase.
#include <cstdint>

#include "rules/procedures/phrasing/break_test_scans.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::passes;
using scan_steps::scan_right_from;

consteval std::uint8_t category(const char* v) { return value_of(Stream::word, "category", v); }
consteval std::uint8_t cat2(const char* v) { return value_of(Stream::word, "cat2", v); }
consteval std::uint8_t subcat(const char* v) { return value_of(Stream::word, "subcat", v); }

constexpr auto kIsMinorPhraseFrame = frame(kPointer);
constexpr Local kWordStart = kIsMinorPhraseFrame[0];  // parameter 1

// The words from the word on, read one at a time: `take` steps past the
// word at the scan when the test on it holds.
bool take(RuleBody& b, bool holds) { return holds && passes(b); }
bool from_word(RuleBody& b) { return scan_right_from(b, Stream::word, kWordStart); }
bool no_word_ahead(RuleBody& b) { return !passes(b); }

bool verb_word(RuleBody& b) {
    return is(b, kCategory, category("aux")) ||
           (is(b, kCategory, category("verb")) && !is(b, kSubcat, subcat("haver")) && !is(b, kSubcat, subcat("ter"))) ||
           is(b, kCategory, category("noun_verb"));
}

// Rule 6: a noun, an optional adverb, an optional pronoun, then its verb,
// not followed by a relative or a conjunction. The loop tries the four ways
// of taking the two optional words; each is a sequence of scan steps.
bool noun_then_verb(RuleBody& b) {
    for (int way = 0; way < 4; ++way) {
        const bool adverb = (way & 1) == 0;
        const bool pronoun = (way & 2) == 0;
        if (!(from_word(b) && take(b, is(b, kCategory, category("nounadj"))))) return false;
        if (adverb && !take(b, is(b, kCategory, category("adv")))) continue;
        if (pronoun && !take(b, is(b, kCat2, cat2("pro")))) continue;
        if (!take(b, verb_word(b))) continue;
        if (!is(b, kCategory, category("relpro")) && !is(b, kCategory, category("coord"))) return true;
    }
    return false;
}

// Rule 8's exception: the word before is a preposition or an adverb that
// itself follows a verb.
bool after_verb_particle(RuleBody& b) {
    return scan_within_phrase(b, kWordStart, false) &&
           take(b, is(b, kCategory, category("prep")) || is(b, kCategory, category("adv"))) &&
           is(b, kCategory, category("verb"));
}

std::int32_t is_minor_phrase_steps(RuleBody& b) {
    b.bind(kWordStart, 1);
    phrase_fence(b);
    // 1, 2: the next-to-last and the first word of the phrase.
    if (from_word(b) && passes(b) && passes(b) && no_word_ahead(b)) return b.fail();
    if (!(scan_within_phrase(b, kWordStart, false) && passes(b))) return b.fail();
    // 3: a number in "N e N".
    if (from_word(b) && take(b, is(b, kSubcat, subcat("num"))) && take(b, is(b, kCategory, category("coord"))) &&
        is(b, kSubcat, subcat("num"))) {
        return b.fail();
    }
    // 4: "N é A" at the end of the phrase or before a conjunction.
    if (from_word(b) && take(b, is(b, kCategory, category("nounadj"))) &&
        take(b, is(b, kSubcat, subcat("ser")) || is(b, kSubcat, subcat("estar"))) &&
        take(b, is(b, kCategory, category("nounadj")))) {
        if (is(b, kCategory, category("coord")) || no_word_ahead(b)) return b.fail();
    }
    // 5: a noun or a pronoun before a conjunction or a relative.
    if (from_word(b) && take(b, is(b, kCategory, category("nounadj")) || is(b, kCat2, cat2("pro"))) &&
        (is(b, kCategory, category("coord")) || is(b, kCategory, category("relpro")))) {
        return b.succeed();
    }
    // 6: a noun before its verb.
    if (noun_then_verb(b)) return b.succeed();
    // 7: an object pronoun, a verb, an adverbial phrase, a preposition.
    if (scan_within_phrase(b, kWordStart, false) && is(b, kSubcat, subcat("obj")) && from_word(b) &&
        take(b, is(b, kCategory, category("verb"))) && take(b, is(b, kSubcat, subcat("advphr"))) &&
        is(b, kCategory, category("prep"))) {
        return b.succeed();
    }
    // 8: a noun (not a number or a degree word) before a determiner (not a
    // possessive, not a contraction) or a number.
    if (!after_verb_particle(b) && from_word(b) &&
        take(b, is(b, kCategory, category("nounadj")) && !is(b, kSubcat, subcat("num")) &&
                    !is(b, kSubcat, subcat("degree"))) &&
        ((is(b, kCat2, cat2("det")) && !is(b, kSubcat, subcat("poss")) && !is(b, kCategory, category("prep"))) ||
         is(b, kSubcat, subcat("num")))) {
        return b.succeed();
    }
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_minor_phrase", kIsMinorPhraseFrame), &is_minor_phrase_steps>)

}  // namespace lorvana
