// Where a long Portuguese phrase must or may break (rule module f61_38):
// the obligatory breaks (before the verb after "Na casa o menino ...", before
// a second finite verb), and the potential-break patterns of a relative
// pronoun, a determiner, a subordinating conjunction and a preposition, with
// the test that keeps two joined noun phrases together ("o menino e o
// cachorro"). Each answers a priority for a span of words and changes
// nothing: the caller marks the span.
#include <cstdint>

#include "rules/procedures/phrasing/break_test_scans.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using phrasing::is;
using phrasing::kCat2;
using phrasing::kCategory;
using phrasing::kSubcat;
using phrasing::phrase_fence;
using phrasing::scan_within_phrase;
using place_tests::is_null;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");

constexpr std::uint8_t kCoordinating = value_of(Stream::word, "category", "coord");
constexpr std::uint8_t kSubordinating = value_of(Stream::word, "category", "subord");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kNegation = value_of(Stream::word, "category", "neg");

constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kPresentParticiple = value_of(Stream::word, "cat2", "prespart");
constexpr std::uint8_t kComo = value_of(Stream::word, "cat2", "como");

constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");
constexpr std::uint8_t kIndefinite = value_of(Stream::word, "subcat", "indef");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kSentenceAdverb = value_of(Stream::word, "subcat", "sentadv");
constexpr std::uint8_t kTodo = value_of(Stream::word, "subcat", "todo");
constexpr std::uint8_t kMais = value_of(Stream::word, "subcat", "mais");
constexpr std::uint8_t kTer = value_of(Stream::word, "subcat", "ter");
constexpr std::uint8_t kHaver = value_of(Stream::word, "subcat", "haver");
constexpr std::uint8_t kPara = value_of(Stream::word, "subcat", "para");
constexpr std::uint8_t kA = value_of(Stream::word, "subcat", "a");

// The priorities these tests answer.
constexpr std::int16_t kObligatory = 1;
constexpr std::int16_t kNoBreak = 0;
constexpr std::int16_t kBeforeSubordinate = 2;
constexpr std::int16_t kBeforeGroup = 3;

// The label a kept place names; a read never resumes it.
constexpr Label kKept = 1;

// The word at the scan is a determiner that is no preposition as well
// (o, um; not the contraction no); the scan does not move.
bool plain_determiner(RuleBody& b) { return is(b, kCat2, kDeterminer) && !is(b, kCategory, kPreposition); }

// An inflected verb (saiu, comprou); the scan does not move.
bool finite_verb(RuleBody& b) { return is(b, kCategory, kVerb) && is(b, kCat2, kInflected); }

// ---- find_por_obligatory_phrase -----------------------------------------

// 1. A conjunction that ends its phrase, or that a relative pronoun
// closing the phrase follows ("e", "e que" before a comma).
bool conjunction_before_boundary(RuleBody& b, Var start) {
    if (!(scan_right_from(b, Stream::word, start) && is(b, kCategory, kCoordinating) && passes(b))) return false;
    if (boundary_at_scan(b, kc::phrase_unit)) return true;
    return is(b, kCategory, kRelative) && passes(b) && boundary_at_scan(b, kc::phrase_unit);
}

// Having stepped over the word that must open the sentence, the scan is at
// the sentence's start: no other word lies between.
bool opens_sentence(RuleBody& b) { return scan_is_at(b, global::phrasing::sent_start_ptr); }

// The word before the noun: a plain determiner, or else a possessive, a
// pronoun or a numeral, as the patterns try them; the scan passes it.
bool noun_modifier(RuleBody& b, int kind) {
    switch (kind) {
        case 0:
            return plain_determiner(b) && passes(b);
        case 1:
            return is(b, kSubcat, kPossessive) && passes(b);
        case 2:
            return is(b, kCat2, kPronoun) && passes(b);
        default:
            return is(b, kSubcat, kNumeral) && passes(b);
    }
}

// Leftward from the word: a noun or adjective, and the scan past it.
bool noun_before(RuleBody& b, Var start) {
    return scan_left_from(b, Stream::word, start) && is(b, kCategory, kNounAdj) && passes(b);
}

// 2. A sentence adverb that opens the sentence, maybe a determiner, and a
// noun, then the word: "Felizmente o menino | dormia".
bool sentence_adverb_before_noun(RuleBody& b, Var start) {
    const auto adverb_opens = [&] { return is(b, kSubcat, kSentenceAdverb) && passes(b) && opens_sentence(b); };
    bool found = noun_before(b, start) && adverb_opens();
    for (int kind = 0; kind < 4 && !found; ++kind) found = noun_before(b, start) && noun_modifier(b, kind) && adverb_opens();
    return found && scan_right_from(b, Stream::word, start) && !is(b, kCategory, kNounAdj) &&
           !is(b, kCategory, kPreposition);
}

// 3. A prepositional phrase that opens the sentence, a preposition and a
// determiner or one word that is both, and its noun, then a determiner or
// a finite verb: "Na casa | o menino dormia".
bool initial_prepositional_phrase(RuleBody& b, Var start) {
    if (!(scan_right_from(b, Stream::word, start) && (plain_determiner(b) || finite_verb(b)))) return false;
    const auto noun = [&] {
        return scan_left_from(b, Stream::word, start) && is(b, kCategory, kNounAdj) && !is(b, kSubcat, kTodo) &&
               passes(b);
    };
    const bool two_words = noun() && is(b, kCat2, kDeterminer) && passes(b) && is(b, kCategory, kPreposition) &&
                           passes(b) && opens_sentence(b);
    return two_words || (noun() && is(b, kCategory, kPreposition) && is(b, kCat2, kDeterminer) && passes(b) &&
                         opens_sentence(b));
}

// 4. Two finite verbs side by side, the second no form of ter or haver
// (the auxiliary of "tinha feito" stays with its participle).
bool two_finite_verbs(RuleBody& b, Var start) {
    return scan_left_from(b, Stream::word, start) && finite_verb(b) && scan_right_from(b, Stream::word, start) && finite_verb(b) && !is(b, kSubcat, kTer) &&
           !is(b, kSubcat, kHaver);
}

// find_por_obligatory_phrase: the word's edges, and the priority (in and out).
constexpr auto kObligatoryFrame = frame(kPointer, kPointer, kShort);

std::int32_t find_por_obligatory_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kObligatoryFrame[0];  // parameter 1
    constexpr Local kEnd = kObligatoryFrame[1];    // parameter 2
    constexpr Local kPrio = kObligatoryFrame[2];   // parameter 3
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kPrio, 3);
    // The sentence-initial patterns look back to the sentence's start.
    b.no_fence();
    if (conjunction_before_boundary(b, kStart) || sentence_adverb_before_noun(b, kStart) ||
        initial_prepositional_phrase(b, kStart) || two_finite_verbs(b, kStart)) {
        b.move_i(kPrio, kObligatory);
        b.write_back(kPrio, 3);
        return b.succeed();
    }
    return b.fail();
}

// ---- The potential-break patterns ---------------------------------------

// The place before the word that the scan has just passed leftward: the
// span then starts there.
void span_starts_at_scan(RuleBody& b, Var start) { keep_scan_place(b, kKept, start); }

// relpro: the word (in and out; its start may move left), the word
// before, and the priority (in and out).
constexpr auto kRelproFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort);

std::int32_t relpro_steps(RuleBody& b) {
    constexpr Local kStart = kRelproFrame[0];  // parameter 1
    constexpr Local kEnd = kRelproFrame[1];    // parameter 2
    constexpr Local kPrevStart = kRelproFrame[2];
    constexpr Local kPrevEnd = kRelproFrame[3];
    constexpr Local kPrio = kRelproFrame[4];  // parameter 5
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kPrevStart, 3);
    b.bind(kPrevEnd, 4);
    b.bind(kPrio, 5);
    phrase_fence(b);
    // 1. A relative pronoun, or not this pattern.
    if (!(scan_right_from(b, Stream::word, kStart) && is(b, kCategory, kRelative) && passes(b))) return b.fail();
    const auto before = [&] { return scan_within_phrase(b, kStart, false); };
    // judgement: testFldeq the word read two places back is stepped over too, so that the fence refuses
    // a word of the phrase before: a field test alone reads past the phrase's edge
    if (before() && is(b, kCategory, kNounAdj) && passes(b) && plain_determiner(b) && passes(b)) {
        // 2. After a determiner and its noun (o menino que) no break; the
        // priority stays as it came.
    } else if (before() && is(b, kSubcat, kMais) && passes(b)) {
        // 3. After mais (mais que), from mais, or from a negation before it.
        span_starts_at_scan(b, kStart);
        if (is(b, kCategory, kNegation) && passes(b)) span_starts_at_scan(b, kStart);
        b.move_i(kPrio, kBeforeGroup);
    } else if (before() && is(b, kCat2, kPronoun) && b.npush_fld(Stream::word, kStressLevel) == 0 &&
               b.npush_v(global::phrasing::destressed_stress_level) == 0 && b.if_testeq() == 0 && passes(b)) {
        // 4. After an unstressed pronoun (o que, aquilo que), from the
        // pronoun, or from a preposition before it (de o que).
        span_starts_at_scan(b, kStart);
        if (is(b, kCategory, kPreposition) && passes(b)) span_starts_at_scan(b, kStart);
        b.move_i(kPrio, kBeforeGroup);
    } else if (before() && is(b, kCategory, kPreposition) && passes(b)) {
        // 5. After a preposition (em que, com quem), from the preposition.
        span_starts_at_scan(b, kStart);
        b.move_i(kPrio, kBeforeGroup);
    } else {
        // 6. Anywhere else, a break before the pronoun.
        b.move_i(kPrio, kBeforeGroup);
    }
    b.write_back(kStart, 1);
    b.write_back(kEnd, 2);
    b.write_back(kPrio, 5);
    return b.succeed();
}

// noun_phrase: the word (in and out) and the priority (in and out).
constexpr auto kNounPhraseFrame = frame(kPointer, kPointer, kShort);

std::int32_t noun_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kNounPhraseFrame[0];  // parameter 1
    constexpr Local kEnd = kNounPhraseFrame[1];    // parameter 2
    constexpr Local kPrio = kNounPhraseFrame[2];   // parameter 3
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kPrio, 3);
    phrase_fence(b);
    // 1. A determiner, or not this pattern.
    if (!(scan_right_from(b, Stream::word, kStart) && is(b, kCat2, kDeterminer) && passes(b))) return b.fail();
    // 2. A new noun phrase after a noun or adjective (o livro | o menino),
    // none after todo (todos os dias) or an infinitive (fazer o bolo).
    const bool after_noun = scan_within_phrase(b, kStart, false) && is(b, kCategory, kNounAdj) &&
                            !is(b, kSubcat, kTodo) && !is(b, kCat2, kInfinitive) && passes(b);
    b.move_i(kPrio, after_noun ? kBeforeGroup : kNoBreak);
    b.write_back(kStart, 1);
    b.write_back(kEnd, 2);
    b.write_back(kPrio, 3);
    return b.succeed();
}

// subord_conj: the word (in and out), the bounds of the two words before
// it and of the word after (not read: the scans start from the word), and
// the priority (in and out).
constexpr auto kSubordFrame =
    frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort);

std::int32_t subord_conj_steps(RuleBody& b) {
    constexpr Local kStart = kSubordFrame[0];  // parameter 1
    constexpr Local kEnd = kSubordFrame[1];    // parameter 2
    constexpr Local kPrio = kSubordFrame[8];   // parameter 9
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kSubordFrame[2], 3);
    b.bind(kSubordFrame[3], 4);
    b.bind(kSubordFrame[4], 5);
    b.bind(kSubordFrame[5], 6);
    b.bind(kSubordFrame[6], 7);
    b.bind(kSubordFrame[7], 8);
    b.bind(kPrio, 9);
    phrase_fence(b);
    // 1. A subordinating conjunction, or not this pattern.
    if (!(scan_right_from(b, Stream::word, kStart) && is(b, kCategory, kSubordinating) && passes(b))) return b.fail();
    const auto is_como = [&] { return scan_right_from(b, Stream::word, kStart) && is(b, kCat2, kComo); };
    // 2. como after a verb, an infinitive, a gerund or a preposition
    // (trabalha como, por como) joins them.
    const bool joins_verb = scan_within_phrase(b, kStart, false) &&
                            (is(b, kCategory, kVerb) || is(b, kCat2, kInfinitive) ||
                             is(b, kCat2, kPresentParticiple) || is(b, kCategory, kPreposition)) &&
                            is_como();
    // 3. como in "a casa como fica": a definite noun phrase, como, a finite
    // verb, and no noun or adjective after it.
    // judgement: testFldeq the determiner before the noun and the word after the verb count only inside
    // the phrase (stepped over, the fence refusing the next phrase's): one beyond it is a missing word
    const bool comparison =
        scan_within_phrase(b, kStart, false) && is(b, kCategory, kNounAdj) && passes(b) &&
        is(b, kCat2, kDeterminer) && (is(b, kSubcat, kDefinite) || is(b, kSubcat, kA)) && passes(b) &&
        is_como() && scan_within_phrase(b, kEnd, true) && finite_verb(b) && passes(b) &&
        !(is(b, kCategory, kNounAdj) && passes(b));
    // 4. Else a break before the subordinate clause.
    b.move_i(kPrio, joins_verb || comparison ? kNoBreak : kBeforeSubordinate);
    b.write_back(kStart, 1);
    b.write_back(kEnd, 2);
    b.write_back(kPrio, 9);
    return b.succeed();
}

// prep_phrase: the word (in and out; its end may move right), the bounds
// of the words next to it (not read), the priority (in and out).
constexpr auto kPrepFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort);

std::int32_t prep_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kPrepFrame[0];  // parameter 1
    constexpr Local kEnd = kPrepFrame[1];    // parameter 2
    constexpr Local kPrio = kPrepFrame[6];   // parameter 7
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kPrepFrame[2], 3);
    b.bind(kPrepFrame[3], 4);
    b.bind(kPrepFrame[4], 5);
    b.bind(kPrepFrame[5], 6);
    b.bind(kPrio, 7);
    phrase_fence(b);
    // 1. A preposition, or not this pattern.
    if (!(scan_right_from(b, Stream::word, kStart) && is(b, kCategory, kPreposition) && passes(b))) return b.fail();
    // 2. para and an infinitive, maybe after a pronoun (para sair, para me
    // ver): a break before para, the span through the infinitive.
    const auto para_then = [&] { return scan_right_from(b, Stream::word, kStart) && is(b, kSubcat, kPara) && passes(b); };
    const bool purpose = (para_then() && is(b, kCat2, kInfinitive) && passes(b)) ||
                         (para_then() && is(b, kCat2, kPronoun) && passes(b) && is(b, kCat2, kInfinitive) && passes(b));
    if (purpose) {
        keep_scan_place(b, kKept, kEnd);
        b.move_i(kPrio, kBeforeGroup);
    } else {
        // 3. Any other preposition: no break.
        b.move_i(kPrio, kNoBreak);
    }
    b.write_back(kStart, 1);
    b.write_back(kEnd, 2);
    b.write_back(kPrio, 7);
    return b.succeed();
}

// conjoined_NPs: the word before the conjunction, the conjunction (its end
// in and out), the word after.
constexpr auto kConjoinedFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);

// Reading rightward from the word after the conjunction: a plain
// determiner of subcategory `article` and one word more, the scan past both.
bool article_and_word(RuleBody& b, Var next_start, std::uint8_t article) {
    return !is_null(b, next_start) && scan_right_from(b, Stream::word, next_start) && plain_determiner(b) &&
           is(b, kSubcat, article) && passes(b) && passes(b);
}

// Reading leftward from the word before the conjunction: a noun or
// adjective, then a plain determiner of subcategory `article`.
// judgement: testFldeq the determiner is stepped over, so it must lie in the conjunction's phrase
bool article_and_noun_before(RuleBody& b, Var prev_end, std::uint8_t article) {
    return !is_null(b, prev_end) && scan_left_from(b, Stream::word, prev_end) && is(b, kCategory, kNounAdj) &&
           passes(b) && plain_determiner(b) && is(b, kSubcat, article) && passes(b);
}

std::int32_t conjoined_NPs_steps(RuleBody& b) {
    constexpr Local kPrevStart = kConjoinedFrame[0];  // parameter 1
    constexpr Local kPrevEnd = kConjoinedFrame[1];    // parameter 2
    constexpr Local kStart = kConjoinedFrame[2];      // parameter 3
    constexpr Local kEnd = kConjoinedFrame[3];        // parameter 4
    constexpr Local kNextStart = kConjoinedFrame[4];  // parameter 5
    constexpr Local kNextEnd = kConjoinedFrame[5];    // parameter 6
    b.bind(kPrevStart, 1);
    b.bind(kPrevEnd, 2);
    b.bind(kStart, 3);
    b.bind(kEnd, 4);
    b.bind(kNextStart, 5);
    b.bind(kNextEnd, 6);
    phrase_fence(b);
    const auto word_before = [&] { return !is_null(b, kPrevStart) && scan_right_from(b, Stream::word, kPrevStart); };
    const auto word_after = [&] { return !is_null(b, kNextStart) && scan_right_from(b, Stream::word, kNextStart); };
    // 1. A noun-or-verb form before the conjunction joins it to what follows.
    if (word_before() && is(b, kCategory, kNounVerb)) return b.succeed();
    // 2. Otherwise the word before must be a noun or adjective.
    if (!(word_before() && is(b, kCategory, kNounAdj))) return b.fail();
    // 3. A noun-or-verb form after it joins them too.
    if (word_after() && is(b, kCategory, kNounVerb)) return b.succeed();
    // 4.-5. Two noun phrases whose articles agree (o menino e o cachorro,
    // um livro e uma caneta): the span runs past the second noun. Whichever
    // article comes after the conjunction decides; the other is not tried.
    for (const std::uint8_t article : {kDefinite, kIndefinite}) {
        if (!(word_after() && plain_determiner(b) && is(b, kSubcat, article))) continue;
        if (!article_and_word(b, kNextStart, article)) return b.fail();
        keep_scan_place(b, kKept, kEnd);
        if (!article_and_noun_before(b, kPrevEnd, article)) return b.fail();
        b.write_back(kEnd, 4);
        return b.succeed();
    }
    // 6. Anything else joins no noun phrases.
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_por_obligatory_phrase", kObligatoryFrame), &find_por_obligatory_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("relpro", kRelproFrame), &relpro_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("noun_phrase", kNounPhraseFrame), &noun_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("subord_conj", kSubordFrame), &subord_conj_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("prep_phrase", kPrepFrame), &prep_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("conjoined_NPs", kConjoinedFrame), &conjoined_NPs_steps>)

}  // namespace lorvana
