// Where a long phrase may break (rule module f61_38): the priority of a
// break before a word, found by the first of six phrase patterns that
// recognises the word, which may widen the word to a whole group. Written
// here: the coordinating conjunction (a break before "e", none inside
// "pão e queijo") and the verb group, which reaches back over its clitics,
// negation and a conjunction ("ela saiu | e não nos viu") and has no break
// after its subject ("ele viu").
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
using place_tests::same_value;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kCoordinating = value_of(Stream::word, "category", "coord");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kAuxiliary = value_of(Stream::word, "category", "aux");
constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kNegation = value_of(Stream::word, "category", "neg");
constexpr std::uint8_t kRelative = value_of(Stream::word, "category", "relpro");

constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kPresentParticiple = value_of(Stream::word, "cat2", "prespart");
constexpr std::uint8_t kComo = value_of(Stream::word, "cat2", "como");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");

constexpr std::uint8_t kSe = value_of(Stream::word, "subcat", "se");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kMente = value_of(Stream::word, "subcat", "mente");
constexpr std::uint8_t kTimex = value_of(Stream::word, "subcat", "timex");
constexpr std::uint8_t kPlacex = value_of(Stream::word, "subcat", "placex");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kNumeral = value_of(Stream::word, "subcat", "num");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kInterrogative = value_of(Stream::word, "subcat", "interrog");
constexpr std::uint8_t kTer = value_of(Stream::word, "subcat", "ter");
constexpr std::uint8_t kHaver = value_of(Stream::word, "subcat", "haver");

// The break priorities these patterns give.
constexpr std::int16_t kNoBreak = 0;
constexpr std::int16_t kBeforeConjunction = 2;
constexpr std::int16_t kBeforeVerbGroup = 3;

// find_por_potential_phrase: the word (in and out) and the priority (in and
// out); its neighbours, each unset when the phrase has none: the word
// before, the one before that, and the word after.
constexpr auto kFindFrame =
    frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t find_por_potential_phrase_steps(RuleBody& b) {
    constexpr Local kX = kFindFrame[0];         // parameter 1
    constexpr Local kY = kFindFrame[1];         // parameter 2
    constexpr Local kP = kFindFrame[2];         // parameter 3
    constexpr Local kPrevStart = kFindFrame[3];  // w-1
    constexpr Local kPrevEnd = kFindFrame[4];
    constexpr Local kPrev2Start = kFindFrame[5];  // w-2
    constexpr Local kPrev2End = kFindFrame[6];
    constexpr Local kNextStart = kFindFrame[7];  // w+1
    constexpr Local kNextEnd = kFindFrame[8];
    constexpr Label kNeighbour = 1;  // the label a kept place names; never resumed
    b.bind(kX, 1);
    b.bind(kY, 2);
    b.bind(kP, 3);
    b.pointer_local(kPrevStart);
    b.pointer_local(kPrevEnd);
    b.pointer_local(kPrev2Start);
    b.pointer_local(kPrev2End);
    b.pointer_local(kNextStart);
    b.pointer_local(kNextEnd);
    phrase_fence(b);
    // A noun or adjective is no place for a break.
    if (scan_right_from(b, Stream::word, kX) && is(b, kCategory, kNounAdj) && passes(b)) return b.fail();
    // The two words before, as far as the phrase goes.
    // judgement: test_synch a neighbour is looked for only inside the phrase (scan_within_phrase): a
    // search that starts on the phrase's edge finds none, as the ruling on neighbours outside the fence has it
    if (scan_within_phrase(b, kX, false) && b.advanc() == 0) {
        keep_scan_place(b, kNeighbour, kPrevEnd);
        if (passes(b)) {
            keep_scan_place(b, kNeighbour, kPrevStart);
            if (b.advanc() == 0) {
                keep_scan_place(b, kNeighbour, kPrev2End);
                if (passes(b)) keep_scan_place(b, kNeighbour, kPrev2Start);
            }
        }
    }
    // The word after.
    if (scan_within_phrase(b, kY, true) && b.advanc() == 0) {
        keep_scan_place(b, kNeighbour, kNextStart);
        if (passes(b)) keep_scan_place(b, kNeighbour, kNextEnd);
    }
    // The patterns in turn; the first that recognises the word decides.
    if (b.call<"coord_conj">(kX, kY, kPrevStart, kPrevEnd, kNextStart, kNextEnd, kP) == 0 ||
        b.call<"subord_conj">(kX, kY, kPrev2Start, kPrev2End, kPrevStart, kPrevEnd, kNextStart, kNextEnd, kP) == 0 ||
        b.call<"prep_phrase">(kX, kY, kPrevStart, kPrevEnd, kNextStart, kNextEnd, kP) == 0 ||
        b.call<"relpro">(kX, kY, kPrevStart, kPrevEnd, kP) == 0 || b.call<"verb_phrase">(kX, kY, kP) == 0 ||
        b.call<"noun_phrase">(kX, kY, kP) == 0) {
        b.write_back(kX, 1);
        b.write_back(kY, 2);
        b.write_back(kP, 3);
        return b.succeed();
    }
    return b.fail();
}

// coord_conj: the word (in and out), the words before and after it, the
// priority (in and out); copies of the words before and after.
constexpr auto kCoordFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort,
                                   token_of(Stream::word), token_of(Stream::word));

std::int32_t coord_conj_steps(RuleBody& b) {
    constexpr Local kX = kCoordFrame[0];          // parameter 1
    constexpr Local kY = kCoordFrame[1];          // parameter 2
    constexpr Local kPrevStart = kCoordFrame[2];  // parameter 3
    constexpr Local kPrevEnd = kCoordFrame[3];    // parameter 4
    constexpr Local kNextStart = kCoordFrame[4];  // parameter 5
    constexpr Local kNextEnd = kCoordFrame[5];    // parameter 6
    constexpr Local kP = kCoordFrame[6];          // parameter 7
    constexpr Local kPrevCopy = kCoordFrame[7];
    constexpr Local kNextCopy = kCoordFrame[8];
    constexpr Label kConjunction = 1;
    constexpr Label kAtEdge = 2;
    constexpr Label kAfterVerb = 3;
    constexpr Label kComoSe = 4;
    constexpr Label kShortComparison = 5;
    constexpr Label kLikeWords = 6;
    constexpr Label kNounPhrases = 7;
    constexpr Label kBreak = 8;
    constexpr Label kNoBreakHere = 9;
    constexpr Label kWriteBack = 10;
    b.bind(kX, 1);
    b.bind(kY, 2);
    b.bind(kPrevStart, 3);
    b.bind(kPrevEnd, 4);
    b.bind(kNextStart, 5);
    b.bind(kNextEnd, 6);
    b.bind(kP, 7);
    b.token_local(kPrevCopy);
    b.token_local(kNextCopy);
    phrase_fence(b);
    for (Label step = kConjunction;;) {
        switch (step) {
            case kConjunction:  // A coordinating conjunction, or not this pattern.
                if (!(scan_right_from(b, Stream::word, kX) && is(b, kCategory, kCoordinating) && passes(b))) {
                    return b.fail();
                }
                step = kAtEdge;
                break;
            case kAtEdge:  // First or last in its phrase: a break before it.
                step = is_null(b, kPrevStart) || is_null(b, kNextStart) ? kBreak : kAfterVerb;
                break;
            case kAfterVerb:  // "como" after a verb, an infinitive, a gerund or a
                              // preposition joins them (trabalha como professor).
                              // judgement: scan_within_phrase the word before is looked for inside the phrase only
                step = scan_within_phrase(b, kX, false) &&
                               (is(b, kCategory, kVerb) || is(b, kCat2, kInfinitive) ||
                                is(b, kCat2, kPresentParticiple) || is(b, kCategory, kPreposition)) &&
                               passes(b) && scan_right_from(b, Stream::word, kX) && is(b, kCat2, kComo) && passes(b)
                           ? kNoBreakHere
                           : kComoSe;
                break;
            case kComoSe:  // "se" after "como" (como se fosse).
                step = scan_within_phrase(b, kX, false) && is(b, kCat2, kComo) && passes(b) &&
                               scan_right_from(b, Stream::word, kX) && is(b, kSubcat, kSe) && passes(b)
                           ? kNoBreakHere
                           : kShortComparison;
                break;
            case kShortComparison: {  // "como" and one to three words to the end of
                                      // the phrase (forte como um touro).
                const bool short_comparison =
                    scan_right_from(b, Stream::word, kX) && is(b, kCat2, kComo) && passes(b) && passes(b) &&
                    (boundary_at_scan(b, kc::phrase_unit) ||
                     (passes(b) && (boundary_at_scan(b, kc::phrase_unit) ||
                                    (passes(b) && boundary_at_scan(b, kc::phrase_unit)))));
                step = short_comparison ? kNoBreakHere : kLikeWords;
                break;
            }
            case kLikeWords: {  // Between two words of one class (pão e queijo) no
                                // break, and the walk goes on after the second.
                // judgement: savetok a copy that cannot be made (the word after
                // lies beyond the phrase) is no word of the class: two empty
                // copies would compare equal and hand back an unset end.
                const bool copies = scan_left_from(b, Stream::word, kPrevEnd) && b.savetok(kPrevCopy) == 0 &&
                                    passes(b) && scan_right_from(b, Stream::word, kPrevEnd) && passes(b) &&
                                    passes(b) && b.savetok(kNextCopy) == 0;
                if (copies && same_value(b, field(kPrevCopy, kCategory), field(kNextCopy, kCategory))) {
                    b.copyvar(kY, kNextEnd);
                    step = kNoBreakHere;
                    break;
                }
                step = kNounPhrases;
                break;
            }
            case kNounPhrases:  // Between two noun phrases no break; the test may
                                // carry the end past the second.
                                // judgement: conjoined_NPs it hands back an end moved past the second
                                // noun phrase, which goes back with P 0, so the walk resumes after it
                step = b.call<"conjoined_NPs">(kPrevStart, kPrevEnd, kX, kY, kNextStart, kNextEnd) == 0 ? kNoBreakHere
                                                                                                      : kBreak;
                break;
            case kBreak:
                b.move_i(kP, kBeforeConjunction);
                step = kWriteBack;
                break;
            case kNoBreakHere:
                b.move_i(kP, kNoBreak);
                step = kWriteBack;
                break;
            case kWriteBack:
                b.write_back(kX, 1);
                b.write_back(kY, 2);
                b.write_back(kP, 7);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// Reading leftward from the scan: a noun; maybe one modifier (a
// possessive, a numeral, a degree word or another noun or adjective); maybe
// a determiner; then an interrogative (quantos livros, qual o meu livro).
enum class Modifier : std::uint8_t { none, possessive, numeral, degree, noun };

bool takes_modifier(RuleBody& b, Modifier m) {
    switch (m) {
        case Modifier::none:
            return true;
        case Modifier::possessive:
            return is(b, kSubcat, kPossessive) && passes(b);
        case Modifier::numeral:
            return is(b, kSubcat, kNumeral) && passes(b);
        case Modifier::degree:
            return is(b, kSubcat, kDegree) && passes(b);
        case Modifier::noun:
            return is(b, kCategory, kNounAdj) && passes(b);
    }
    return false;
}

bool wh_noun_before(RuleBody& b, Var x, Modifier m, bool determiner) {
    return scan_within_phrase(b, x, false) && is(b, kCategory, kNounAdj) && passes(b) && takes_modifier(b, m) &&
           (!determiner || (is(b, kCat2, kDeterminer) && passes(b))) && is(b, kCategory, kRelative) &&
           is(b, kSubcat, kInterrogative);
}

// Whether the word left of the scan's start `x` has f = v and can be passed;
// its start is then kept in `start`.
bool takes_before(RuleBody& b, Var x, std::uint8_t f, std::uint8_t v) {
    return scan_within_phrase(b, x, false) && is(b, f, v) && passes(b);
}

// verb_phrase: the word (in and out) and the priority (in and out); the
// start of an adverb before the group.
constexpr auto kVerbFrame = frame(kPointer, kPointer, kShort, kPointer);

std::int32_t verb_phrase_steps(RuleBody& b) {
    constexpr Local kX = kVerbFrame[0];  // parameter 1
    constexpr Local kY = kVerbFrame[1];  // parameter 2
    constexpr Local kP = kVerbFrame[2];  // parameter 3
    constexpr Local kAdverbStart = kVerbFrame[3];
    constexpr Label kPlace = 1;  // the label a kept place names; never resumed
    b.bind(kX, 1);
    b.bind(kY, 2);
    b.bind(kP, 3);
    b.pointer_local(kAdverbStart);
    phrase_fence(b);
    // 1. An inflected verb or auxiliary, or not this pattern.
    if (!(scan_right_from(b, Stream::word, kX) && (is(b, kCategory, kAuxiliary) || is(b, kCategory, kVerb)) &&
          is(b, kCat2, kInflected) && passes(b))) {
        return b.fail();
    }
    // 2. Rightward over an object pronoun, then an adverb not in -mente.
    // judgement: test_synch the group does not reach past the phrase's edges (scan_within_phrase)
    if (scan_within_phrase(b, kY, true)) {
        if (is(b, kSubcat, kObject) && passes(b)) keep_scan_place(b, kPlace, kY);
        if (is(b, kCategory, kAdverb) && !is(b, kSubcat, kMente) && passes(b)) keep_scan_place(b, kPlace, kY);
    }
    // 3.-4. Leftward over an object pronoun, then a negation (não nos viu).
    if (takes_before(b, kX, kSubcat, kObject)) keep_scan_place(b, kPlace, kX);
    if (takes_before(b, kX, kCategory, kNegation)) keep_scan_place(b, kPlace, kX);
    // 5. An adverb of neither manner, time nor place, unless it follows a
    // preposition or opens the phrase (já saiu).
    if (scan_within_phrase(b, kX, false) && is(b, kCategory, kAdverb) && !is(b, kSubcat, kMente) &&
        !is(b, kSubcat, kTimex) && !is(b, kSubcat, kPlacex) && passes(b)) {
        keep_scan_place(b, kPlace, kAdverbStart);
        if (!is(b, kCategory, kPreposition) && passes(b)) b.copyvar(kX, kAdverbStart);
    }
    // 6. A conjunction other than "como" (e não nos viu).
    if (scan_within_phrase(b, kX, false) && is(b, kCategory, kCoordinating) && !is(b, kCat2, kComo) &&
        passes(b)) {
        keep_scan_place(b, kPlace, kX);
    }
    // 7. After a relative pronoun or "como" the priority stays as it came.
    if (!(takes_before(b, kX, kCategory, kRelative) || takes_before(b, kX, kCat2, kComo))) {
        // 8.-11. No break after a subject pronoun (ele viu), before a group
        // that opens with an object pronoun, after a questioned noun
        // (quantos livros leu), or inside ter or haver with a participle
        // (tem feito). 12. Else a break before the verb group.
        const bool joined =
            (scan_within_phrase(b, kX, false) && is(b, kSubcat, kSubject) && is(b, kCat2, kPronoun) &&
             passes(b)) ||
            (scan_right_from(b, Stream::word, kX) && is(b, kSubcat, kObject) && is(b, kCat2, kPronoun) &&
             passes(b)) ||
            wh_noun_before(b, kX, Modifier::none, false) || wh_noun_before(b, kX, Modifier::none, true) ||
            wh_noun_before(b, kX, Modifier::possessive, false) || wh_noun_before(b, kX, Modifier::possessive, true) ||
            wh_noun_before(b, kX, Modifier::numeral, false) || wh_noun_before(b, kX, Modifier::numeral, true) ||
            wh_noun_before(b, kX, Modifier::degree, false) || wh_noun_before(b, kX, Modifier::degree, true) ||
            wh_noun_before(b, kX, Modifier::noun, false) || wh_noun_before(b, kX, Modifier::noun, true) ||
            (scan_right_from(b, Stream::word, kX) && (is(b, kSubcat, kTer) || is(b, kSubcat, kHaver)) && passes(b));
        b.move_i(kP, joined ? kNoBreak : kBeforeVerbGroup);
    }
    b.write_back(kX, 1);
    b.write_back(kY, 2);
    b.write_back(kP, 3);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_por_potential_phrase", kFindFrame), &find_por_potential_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("coord_conj", kCoordFrame), &coord_conj_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("verb_phrase", kVerbFrame), &verb_phrase_steps>)

}  // namespace lorvana
