// The choice of a content word's class in rule module f61_31. A word still
// undef goes by its own marks (an infinitive, mais) or its letters (cerca,
// cedo, como, desse, mesmo, colher, muito, segundo, sobre) to the
// procedure that reads its neighbours, and any other to is_nounadj; a
// noun-or-verb form goes to noun_vs_verb, a pronoun or determiner to
// pro_vs_det. What the procedure answers does not matter: the word has
// been handed on. An infinitive is a verb after para, a verb form or a
// preposition's para, a noun after a determiner, a possessive or another
// preposition (o falar, do comer); an unclassified word is a noun or an
// adjective after a determiner of its number (os pés, o mais bonito).
#include <cstddef>
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;

constexpr std::uint8_t kUndefined = value_of(Stream::word, "category", "undef");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronounOrDeterminer = value_of(Stream::word, "cat2", "pro_det");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kNotDetermined = value_of(Stream::word, "cat2", "nondef");
constexpr std::uint8_t kMais = value_of(Stream::word, "subcat", "mais");
constexpr std::uint8_t kPara = value_of(Stream::word, "subcat", "para");
constexpr std::uint8_t kPossessive = value_of(Stream::word, "subcat", "poss");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");

// The word; is_nounadj its number code and where its stem ends,
// assign_inf_category the reading chosen.
constexpr auto kWordFrame = frame(kPointer, kPointer);
constexpr auto kNounAdjFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr auto kInfinitiveFrame = frame(kPointer, kPointer, kShort);
constexpr Local kStart = kNounAdjFrame[0];  // parameter 1
constexpr Local kEnd = kNounAdjFrame[1];    // parameter 2
constexpr Local kNumberCode = kNounAdjFrame[2];
constexpr Local kStemEnd = kNounAdjFrame[3];
constexpr Local kReading = kInfinitiveFrame[2];

// ---- disambig_por_content_word ------------------------------------------------

// A piece of the word's letters: a constant and its length.
struct Letters {
    Constant letters;
    std::uint8_t count;
};

// Are the word's letters exactly these pieces, one after the other?
template <std::size_t N>
bool spelt_as(RuleBody& b, const Letters (&pieces)[N]) {
    if (!scan_right_from(b, Stream::inp, kStart)) return false;
    for (const Letters& p : pieces) {
        if (!then(b, p.letters, p.count)) return false;
    }
    return scan_is_at(b, kEnd);
}
bool spelt(RuleBody& b, Constant letters, std::uint8_t count) { return letters_are(b, kStart, kEnd, letters, count); }

// cerca, then acerca.
bool spelt_cerca(RuleBody& b) {
    constexpr Letters kAcerca[] = {{kc::letter_a, 1}, {kc::word_cerca, 5}};
    return spelt(b, kc::word_cerca, 5) || spelt_as(b, kAcerca);
}

// des, s or t, e, and perhaps s: desse, desses, deste, destes, in this
// order.
bool spelt_desse_or_deste(RuleBody& b) {
    constexpr Letters kDesse[] = {{kc::word_des, 3}, {kc::plural_s, 1}, {kc::word_form_fence, 1}};
    constexpr Letters kDesses[] = {{kc::word_des, 3}, {kc::plural_s, 1}, {kc::word_form_fence, 1}, {kc::plural_s, 1}};
    constexpr Letters kDeste[] = {{kc::word_des, 3}, {kc::letter_t, 1}, {kc::word_form_fence, 1}};
    constexpr Letters kDestes[] = {{kc::word_des, 3}, {kc::letter_t, 1}, {kc::word_form_fence, 1}, {kc::plural_s, 1}};
    return spelt_as(b, kDesse) || spelt_as(b, kDesses) || spelt_as(b, kDeste) || spelt_as(b, kDestes);
}

// colher, then colheres.
bool spelt_colher(RuleBody& b) {
    constexpr Letters kColheres[] = {{kc::word_colher, 6}, {kc::ending_es, 2}};
    return spelt(b, kc::word_colher, 6) || spelt_as(b, kColheres);
}

std::int32_t disambig_por_content_word_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.fence(0, kc::empty_fence);
    if (own(b, kStart, kCategory, kUndefined)) {
        // The first rule that holds hands the word on: its own marks
        // first, then its letters, then the determiner before it.
        if (own(b, kStart, kCat2, kInfinitive)) {
            b.call<"assign_inf_category">(kStart, kEnd);
        } else if (own(b, kStart, kSubcat, kMais)) {
            b.call<"disambiguate_mais">(kStart, kEnd);
        } else if (spelt_cerca(b)) {
            b.call<"disambiguate_acerca">(kStart, kEnd);
        } else if (spelt(b, kc::word_cedo, 4)) {
            b.call<"disambiguate_cedo">(kStart, kEnd);
        } else if (spelt(b, kc::word_como, 4)) {
            b.call<"disambiguate_como">(kStart, kEnd);
        } else if (spelt_desse_or_deste(b)) {
            b.call<"disambiguate_desse_or_deste">(kStart, kEnd);
        } else if (spelt(b, kc::word_mesmo, 5)) {
            b.call<"disambiguate_mesmo">(kStart, kEnd);
        } else if (spelt_colher(b)) {
            b.call<"disambiguate_colher">(kStart, kEnd);
        } else if (spelt(b, kc::word_muito, 5)) {
            b.call<"disambiguate_muito">(kStart, kEnd);
        } else if (spelt(b, kc::word_segundo, 7)) {
            b.call<"disambiguate_segundo">(kStart, kEnd);
        } else if (spelt(b, kc::word_sobre, 5)) {
            b.call<"disambiguate_sobre">(kStart, kEnd);
        } else {
            b.call<"is_nounadj">(kStart, kEnd);
        }
        return b.succeed();
    }
    if (own(b, kStart, kCategory, kNounVerb)) {
        b.call<"noun_vs_verb">(kStart, kEnd);
        return b.succeed();
    }
    if (own(b, kStart, kCat2, kPronounOrDeterminer)) {
        b.call<"pro_vs_det">(kStart, kEnd);
        return b.succeed();
    }
    return b.fail();
}

// ---- is_nounadj -----------------------------------------------------------------

// Does the unit at the scan have cat2 det and the word's number?
bool determiner_of_number(RuleBody& b) { return has(b, kCat2, kDeterminer) && number_at_scan_is(b, kNumberCode); }

std::int32_t is_nounadj_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kNumberCode);
    b.pointer_local(kStemEnd);
    // The word's number: plural when a plural ending comes off.
    b.copyvar(kNumberCode, b.call<"strip_plural">(kStart, kStemEnd, kEnd) == 0 ? global::number_pl
                                                                               : global::number_sg);
    // A determiner of that number before it, or before one degree word
    // before it (os pés, o mais bonito).
    if (!(at_previous(b, kStart) && determiner_of_number(b)) &&
        !(at_previous(b, kStart) && has(b, kSubcat, kDegree) && passes(b) && determiner_of_number(b))) {
        return b.fail();
    }
    if (!mark_word(b, kStart, kEnd, kCategory, kNounAdj)) return b.fail();
    b.call<"mark_number">(kStart, kEnd, kNumberCode);
    return b.succeed();
}

// ---- assign_inf_category --------------------------------------------------------

std::int32_t assign_inf_category_steps(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
    if (!at_previous(b, kStart)) return b.fail();
    if (has(b, kSubcat, kPara)) {
        // Rule 1: after para, the verb (para falar).
        b.copyvar(kReading, global::wcat_2);
    } else if (has(b, kCat2, kDeterminer) || (has(b, kCat2, kPronounOrDeterminer) && unstressed_at_scan(b)) ||
               has(b, kSubcat, kPossessive)) {
        // Rule 2: after a determiner, an unstressed o or a possessive, the
        // noun (o falar, seu andar).
        b.copyvar(kReading, global::wcat_1);
    } else if (has(b, kCategory, kPreposition) && !has(b, kSubcat, kPara) && has(b, kCat2, kNotDetermined)) {
        // Rule 3: after another preposition, the noun (de comer).
        b.copyvar(kReading, global::wcat_1);
    } else if (has(b, kCategory, kVerb) && has(b, kCat2, kInflected)) {
        // Rule 4: after a verb form, the verb (quero falar).
        b.copyvar(kReading, global::wcat_2);
    } else {
        return b.fail();
    }
    // The reading passes the previous word, then marks the word; a mark
    // that cannot be made leaves it, and the procedure succeeds.
    passes(b);
    if (reading_is(b, kReading, global::wcat_1)) {
        if (mark_word(b, kStart, kEnd, kCategory, kNounAdj)) mark_word(b, kStart, kEnd, kNumber, kSingular);
    } else if (reading_is(b, kReading, global::wcat_2)) {
        mark_word(b, kStart, kEnd, kCategory, kVerb);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambig_por_content_word", kWordFrame), &disambig_por_content_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_nounadj", kNounAdjFrame), &is_nounadj_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_inf_category", kInfinitiveFrame), &assign_inf_category_steps>)

}  // namespace lorvana
