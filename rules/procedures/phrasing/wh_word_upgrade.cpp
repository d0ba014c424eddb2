// The interrogative word that opens a wh-question takes the accent level
// (Quem é você?), once per phrase and only in the first phrase of its
// major phrase; in two fixed patterns the word after it takes it instead:
// a singular form of ser between two interrogatives (Quem é quem?), and a
// negation after "preposition + interrogative" (Por que não?). The
// lexicon's unstressed que (k i) is spoken with its full vowel when it
// asks: Que horas são? (k e).
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
namespace gp = global::phrasing;
namespace kc = constant::phrasing;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kInterrogative = value_of(Stream::word, "subcat", "interrog");
constexpr std::uint8_t kType = field_of(Stream::inton_phr, "type");

// The word's edges (the end in-out), the phrase's start, the caller's
// flag (in-out); the word that takes the accent, the end of the span, the
// place after the word's first phone, and the phone put in.
constexpr auto kUpgradeWhWordFrame =
    frame(kPointer, kPointer, kPointer, kShort, kPointer, kPointer, kPointer, token_of(Stream::phone));
constexpr Local kWordStart = kUpgradeWhWordFrame[0];  // parameter 1
constexpr Local kWordEnd = kUpgradeWhWordFrame[1];    // parameter 2 (in-out)
constexpr Local kPhraseStart = kUpgradeWhWordFrame[2];  // parameter 3
constexpr Local kDone = kUpgradeWhWordFrame[3];       // parameter 4 (in-out)
constexpr Local kTarget = kUpgradeWhWordFrame[4];
constexpr Local kSpanEnd = kUpgradeWhWordFrame[5];
constexpr Local kFirstPhoneEnd = kUpgradeWhWordFrame[6];
constexpr Local kVowel = kUpgradeWhWordFrame[7];

// Does the rule apply: a wh-question whose last phrase says so, nothing
// upgraded yet, the first phrase of the major phrase, an interrogative
// word, and the question test on the phrase?
// judgement: upgrade_wh_word with no phrase unit ending at the major
// phrase's end there is no wh-question to read, so the rule does not apply.
bool applies(RuleBody& b) {
    return scan_left_from(b, Stream::inton_phr, gp::major_phrase_end_ptr) &&
           unit_has(b, Stream::inton_phr, kType, value_of(Stream::inton_phr, "type", "wh?")) &&
           b.test_var_eq(kDone, 0) == 0 && place_tests::same_place(b, kPhraseStart, gp::stretch_start_ptr) &&
           scan_right_from(b, Stream::word, kWordStart) && unit_has(b, Stream::word, kSubcat, kInterrogative) &&
           b.call<"isit_por_WH">(kPhraseStart) == 0;
}

// Pattern 1: a singular form of ser, then another interrogative.
bool ser_between_interrogatives(RuleBody& b) {
    if (!(scan_right_from(b, Stream::word, kWordEnd) &&
          unit_has(b, Stream::word, kSubcat, value_of(Stream::word, "subcat", "ser")) &&
          unit_has(b, Stream::word, kCat2, value_of(Stream::word, "cat2", "inflect")) &&
          unit_has(b, Stream::word, kWordNumber, value_of(Stream::word, "number", "sg")) && passes(b))) {
        return false;
    }
    keep_scan_place(b, 1, kSpanEnd);
    return unit_has(b, Stream::word, kSubcat, kInterrogative);
}

// Pattern 2: a preposition before, a negation after.
bool negation_after_preposition(RuleBody& b) {
    if (!(scan_left_from(b, Stream::word, kWordStart) &&
          unit_has(b, Stream::word, kCategory, value_of(Stream::word, "category", "prep")))) {
        return false;
    }
    if (!(scan_right_from(b, Stream::word, kWordEnd) &&
          unit_has(b, Stream::word, kCategory, value_of(Stream::word, "category", "neg")) && passes(b))) {
        return false;
    }
    keep_scan_place(b, 1, kSpanEnd);
    return true;
}

// Pattern 3's que: exactly the two phones of the unstressed que; its
// vowel becomes e. A refused insertion leaves the word as it was.
void full_vowel_que(RuleBody& b) {
    // A one-phone test steps past the phone it matches.
    if (!(scan_right_from(b, Stream::phone, kWordStart) && phone_tests::named_by(b, kc::que_first_phone))) return;
    keep_scan_place(b, 1, kFirstPhoneEnd);
    if (!(phone_tests::named_by(b, kc::que_second_phone) && scan_is_at(b, kWordEnd))) return;
    b.settvar_s(kVowel, phone_tests::phone("e"));
    b.lpta_rpta_loadp(kFirstPhoneEnd, kWordEnd);
    b.insert_2ptv(Stream::phone, kVowel, 0);
}

std::int32_t upgrade_wh_word_steps(RuleBody& b) {
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.bind(kPhraseStart, 3);
    b.bind(kDone, 4);
    for (Local slot : {kTarget, kSpanEnd, kFirstPhoneEnd}) b.pointer_local(slot);
    b.token_local(kVowel);
    stress_fence(b);
    if (!applies(b)) return b.fail();
    // The word that takes the accent, and where the span handled ends.
    if (ser_between_interrogatives(b) || negation_after_preposition(b)) {
        b.copyvar(kTarget, kWordEnd);
        b.copyvar(kWordEnd, kSpanEnd);
    } else {
        b.copyvar(kTarget, kWordStart);
        full_vowel_que(b);
    }
    b.call<"mark_word_stress">(kTarget, gp::accent_stress_level);
    b.assign(kDone, 1);
    b.write_back(kWordEnd, 2);
    b.write_back(kDone, 4);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("upgrade_wh_word", kUpgradeWhWordFrame), &upgrade_wh_word_steps>)

}  // namespace lorvana
