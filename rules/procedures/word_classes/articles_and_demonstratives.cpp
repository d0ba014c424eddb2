// Articles and demonstratives of rule module f61_31, each chosen from its
// neighbours. a is the preposition before a determiner, a pronoun, an
// interrogative, a plural noun, a name or an infinitive (vou a Roma), the
// pronoun after an enclitic hyphen (vi-a), else the article; um and uma
// are pronouns after cada or qualquer, before a preposition or after a
// hyphen (cada um), else the unstressed article; esse and este are nouns
// after a singular determiner, read with their open e (um esse: the
// letter s; o este: the east), else demonstratives that pro_vs_det sees to.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/function_word_context.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

constexpr std::uint8_t kBare = value_of(Stream::word, "category", "bare");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kDeterminer = value_of(Stream::word, "cat2", "det");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kPronounOrDeterminer = value_of(Stream::word, "cat2", "pro_det");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");
constexpr std::uint8_t kDemonstrative = value_of(Stream::word, "subcat", "dem");
constexpr std::uint8_t kInterrogative = value_of(Stream::word, "subcat", "interrog");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

// The word, the reading chosen, and disambiguate_um the stress level it
// gives, disambiguate_esse and disambiguate_este the place after the
// word's first phone.
constexpr auto kReadingFrame = frame(kPointer, kPointer, kShort);
constexpr auto kStressedFrame = frame(kPointer, kPointer, kShort, kShort);
constexpr auto kPhoneFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr Local kStart = kReadingFrame[0];    // parameter 1
constexpr Local kEnd = kReadingFrame[1];      // parameter 2
constexpr Local kReading = kReadingFrame[2];  // a reading code
constexpr Local kLevel = kStressedFrame[3];
constexpr Local kAfterFirst = kPhoneFrame[3];

void bind_word(RuleBody& b) {
    bind_word_in_phrase(b, kStart, kEnd);
    b.numeric_local(kReading);
}

// Does the next word have `value` of `field` (`and_number`, when not 0,
// its number too)?
bool next_is(RuleBody& b, std::uint8_t field, std::uint8_t value, std::uint8_t and_number = 0) {
    return next_has(b, kEnd, field, value) && (and_number == 0 || has(b, kNumber, and_number));
}
bool previous_is(RuleBody& b, std::uint8_t field, std::uint8_t value, std::uint8_t and_number = 0) {
    return previous_has(b, kStart, field, value) && (and_number == 0 || has(b, kNumber, and_number));
}

// ---- disambiguate_a ---------------------------------------------------------

std::int32_t disambiguate_a_steps(RuleBody& b) {
    bind_word(b);
    if (next_is(b, kCat2, kPronoun) || next_is(b, kCat2, kDeterminer) || next_is(b, kSubcat, kInterrogative) ||
        next_is(b, kCategory, kNounAdj, kPlural) || next_is(b, kSubcat, kProperName) ||
        next_is(b, kCat2, kInfinitive)) {
        // Rules 1 to 5: before a determiner or a pronoun (a este), an
        // interrogative (a quem), a plural noun (a pessoas), a name (a
        // Roma) or an infinitive (a fazer).
        b.copyvar(kReading, global::wcat_6);
    } else if (after_hyphen(b, kStart)) {
        // Rule 6: an enclitic (vi-a).
        b.copyvar(kReading, global::wcat_5);
    } else if (previous_is(b, kCategory, kPreposition)) {
        // Rule 7: after a preposition, the article (para a casa).
        b.copyvar(kReading, global::wcat_4);
    } else if (!last_pass(b)) {
        return b.fail();
    } else {
        // Rule 8: the article (a casa).
        b.copyvar(kReading, global::wcat_4);
    }
    // The article keeps the subcategory a, which later choices read.
    if (reading_is(b, kReading, global::wcat_6)) {
        mark_word(b, kStart, kEnd, kCategory, kPreposition);
    } else if (reading_is(b, kReading, global::wcat_5)) {
        constexpr Mark kPronounMarks[] = {
            {kCategory, kBare}, {kCat2, kPronoun}, {kSubcat, kObject}, {kNumber, kSingular}};
        mark_in_order(b, kStart, kEnd, kPronounMarks);
    } else {
        constexpr Mark kDeterminerMarks[] = {{kCategory, kBare}, {kCat2, kDeterminer}, {kNumber, kSingular}};
        mark_in_order(b, kStart, kEnd, kDeterminerMarks);
    }
    return b.succeed();
}

// ---- disambiguate_um --------------------------------------------------------

std::int32_t disambiguate_um_steps(RuleBody& b) {
    bind_word(b);
    b.numeric_local(kLevel);
    if (previous_word_is(b, kStart, kc::word_cada, 4) || previous_word_is(b, kStart, kc::word_qualquer, 8) ||
        next_has(b, kEnd, kCategory, kPreposition) || after_hyphen(b, kStart)) {
        // Rules 1 to 3: cada um, qualquer uma, um de nós, vi-a e ... a
        // stressed pronoun.
        b.copyvar(kReading, global::wcat_5);
        b.copyvar(kLevel, global::stress_1);
    } else {
        // Rule 4: the unstressed article, in either pass (um livro).
        b.copyvar(kReading, global::wcat_4);
        b.copyvar(kLevel, global::stress_minus_1);
    }
    if (reading_is(b, kReading, global::wcat_5)) {
        constexpr Mark kPronounMarks[] = {{kCategory, kBare}, {kCat2, kPronoun}, {kSubcat, kObject}};
        mark_in_order(b, kStart, kEnd, kPronounMarks);
    } else {
        constexpr Mark kDeterminerMarks[] = {{kCategory, kBare}, {kCat2, kDeterminer}, {kSubcat, kDefinite}};
        mark_in_order(b, kStart, kEnd, kDeterminerMarks);
    }
    b.call<"mark_word_stress">(kStart, kLevel);
    return b.succeed();
}

// ---- disambiguate_esse, disambiguate_este -----------------------------------

// esse and este differ in two things: only esse is a noun after a
// singular noun or adjective, and only esse marks its demonstrative.
template <bool kIsEsse>
std::int32_t demonstrative_steps(RuleBody& b) {
    constexpr Label kPlaceKept = 1;
    bind_word(b);
    b.pointer_local(kAfterFirst);
    if (previous_is(b, kCat2, kDeterminer, kSingular) ||
        (kIsEsse && previous_is(b, kCategory, kNounAdj, kSingular))) {
        // After a singular determiner the letter s (um esse) or the east
        // (o este), a noun.
        b.copyvar(kReading, global::wcat_1);
    } else if (next_is(b, kCategory, kNounAdj, kSingular) || scan_left_from(b, Stream::inton_phr, kStart)) {
        // Before a singular noun (esse homem), or first in its phrase: the
        // demonstrative.
        b.copyvar(kReading, global::wcat_5);
    } else if (!last_pass(b)) {
        return b.fail();
    } else {
        // In the last pass, the demonstrative (quero esse.).
        b.copyvar(kReading, global::wcat_5);
    }
    // The place after the first phone, which the noun reading replaces.
    if (scan_right_from(b, Stream::phone, kStart)) phone_passed_into(b, kPlaceKept, kAfterFirst);
    if (reading_is(b, kReading, global::wcat_1)) {
        // The noun is said with an open e (ésse, éste).
        if (!mark_word(b, kStart, kEnd, kCategory, kNounAdj)) return b.succeed();
        replace_phone(b, kStart, kAfterFirst, kc::open_e_phone);
        return b.succeed();
    }
    // The demonstrative: pronoun or determiner, as its neighbours say.
    // judgement: starttest pro_vs_det is called as a plain step: its
    // answer is ignored and nothing before it is retried.
    if (!mark_word(b, kStart, kEnd, kCat2, kPronounOrDeterminer)) return b.succeed();
    b.call<"pro_vs_det">(kStart, kEnd);
    if (kIsEsse && !mark_word(b, kStart, kEnd, kSubcat, kDemonstrative)) return b.fail();
    return b.succeed();
}

std::int32_t disambiguate_esse_steps(RuleBody& b) { return demonstrative_steps<true>(b); }
std::int32_t disambiguate_este_steps(RuleBody& b) { return demonstrative_steps<false>(b); }

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_a", kReadingFrame), &disambiguate_a_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_um", kStressedFrame), &disambiguate_um_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_esse", kPhoneFrame), &disambiguate_esse_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("disambiguate_este", kPhoneFrame), &disambiguate_este_steps>)

}  // namespace lorvana
