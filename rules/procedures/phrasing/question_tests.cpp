// What kind of question a phrase is: a wh-question opens with an
// interrogative word (after at most two lead-in words such as "e", "mas",
// "por"), an alternative question holds the conjunction "ou" as a word of
// its own.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kCoordinating = value_of(Stream::word, "category", "coord");
constexpr std::uint8_t kPreposition = value_of(Stream::word, "category", "prep");
constexpr std::uint8_t kPlain = value_of(Stream::word, "cat2", "nondef");
constexpr std::uint8_t kDefinite = value_of(Stream::word, "subcat", "def");
constexpr std::uint8_t kInterrogative = value_of(Stream::word, "subcat", "interrog");

// The word ahead of the scan is a preposition of no particular kind that
// carries no stress.
bool unstressed_plain_preposition(RuleBody& b) {
    if (b.testFldeq(Stream::word, kCategory, kPreposition) != 0) return false;
    if (b.testFldeq(Stream::word, kCat2, kPlain) != 0) return false;
    b.npush_fld(Stream::word, kStressLevel);
    b.npush_i(0);
    return b.if_testgt() == 0;  // stress_level < 0
}

// Across the word ahead of the scan, to the place after it.
bool next_word(RuleBody& b) { return b.advance_tok() == 0 && b.advanc() == 0; }

// isit_por_WH: the start of the phrase.
constexpr auto kWhFrame = frame(kPointer);

std::int32_t isit_por_WH_steps(RuleBody& b) {
    constexpr Local kStart = kWhFrame[0];  // parameter 1
    constexpr Label kFirst = 1;
    // The first word a lead-in word, then the interrogative.
    constexpr Label kLeadAdverb = 2;
    constexpr Label kLeadDefinite = 3;
    constexpr Label kLeadCoordinating = 4;
    constexpr Label kLeadPreposition = 5;
    constexpr Label kSecondInterrogative = 6;
    // A conjunction or preposition, a lead-in word, then the interrogative.
    constexpr Label kOuterCoordinating = 7;
    constexpr Label kOuterPreposition = 8;
    constexpr Label kInnerAdverb = 9;
    constexpr Label kInnerDefinite = 10;
    constexpr Label kInnerCoordinating = 11;
    constexpr Label kInnerPreposition = 12;
    constexpr Label kThirdInterrogative = 13;
    constexpr Label kSecondWord = 14;
    constexpr Label kNotWh = 15;
    b.bind(kStart, 1);
    b.no_fence();
    for (Label step = kFirst;;) {
        switch (step) {
            case kFirst:  // The phrase opens with the interrogative word.
                b.starttest(kNotWh);
                b.lpta_loadp(kStart);
                if (b.setscan_r(Stream::word) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kLeadAdverb);
                if (b.testFldeq(Stream::word, kSubcat, kInterrogative) == 0) return b.succeed();
                step = b.backtrack();
                break;
            case kLeadAdverb:
                b.bspush_ca_scan(kLeadDefinite);
                step = b.testFldeq(Stream::word, kCategory, kAdverb) == 0 ? kSecondInterrogative : b.backtrack();
                break;
            case kLeadDefinite:
                b.bspush_ca_scan(kLeadCoordinating);
                step = b.testFldeq(Stream::word, kSubcat, kDefinite) == 0 ? kSecondInterrogative : b.backtrack();
                break;
            case kLeadCoordinating:
                b.bspush_ca_scan(kLeadPreposition);
                step = b.testFldeq(Stream::word, kCategory, kCoordinating) == 0 ? kSecondInterrogative : b.backtrack();
                break;
            case kLeadPreposition:
                b.bspush_ca_scan(kOuterCoordinating);
                step = unstressed_plain_preposition(b) ? kSecondInterrogative : b.backtrack();
                break;
            case kSecondInterrogative:
                if (next_word(b) && b.testFldeq(Stream::word, kSubcat, kInterrogative) == 0) return b.succeed();
                step = b.backtrack();
                break;
            case kOuterCoordinating:
                b.bspush_ca_scan(kOuterPreposition);
                step = b.testFldeq(Stream::word, kCategory, kCoordinating) == 0 ? kSecondWord : b.backtrack();
                break;
            case kOuterPreposition:
                step = unstressed_plain_preposition(b) ? kSecondWord : b.backtrack();
                break;
            case kSecondWord:
                step = next_word(b) ? kInnerAdverb : b.backtrack();
                break;
            case kInnerAdverb:
                b.bspush_ca_scan(kInnerDefinite);
                step = b.testFldeq(Stream::word, kCategory, kAdverb) == 0 ? kThirdInterrogative : b.backtrack();
                break;
            case kInnerDefinite:
                b.bspush_ca_scan(kInnerCoordinating);
                step = b.testFldeq(Stream::word, kSubcat, kDefinite) == 0 ? kThirdInterrogative : b.backtrack();
                break;
            case kInnerCoordinating:
                b.bspush_ca_scan(kInnerPreposition);
                step = b.testFldeq(Stream::word, kCategory, kCoordinating) == 0 ? kThirdInterrogative : b.backtrack();
                break;
            case kInnerPreposition:
                step = unstressed_plain_preposition(b) ? kThirdInterrogative : b.backtrack();
                break;
            case kThirdInterrogative:
                if (next_word(b) && b.testFldeq(Stream::word, kSubcat, kInterrogative) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:  // kNotWh, or nothing left to try.
                return b.fail_at(step, kNotWh);
        }
    }
}

// isit_por_Alt: the bounds of the phrase, where the walk stops, the place
// before the word looked at, and the place after the word before it.
constexpr auto kAltFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t isit_por_Alt_steps(RuleBody& b) {
    constexpr Local kStart = kAltFrame[0];  // parameter 1
    constexpr Local kEnd = kAltFrame[1];    // parameter 2
    constexpr Local kStop = kAltFrame[2];
    constexpr Local kWordStart = kAltFrame[3];
    constexpr Local kPrevEnd = kAltFrame[4];
    constexpr Label kBounds = 1;
    constexpr Label kWord = 2;
    constexpr Label kLetters = 3;
    constexpr Label kNextWord = 4;
    constexpr Label kNotAlt = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kStop);
    b.pointer_local(kWordStart);
    b.pointer_local(kPrevEnd);
    b.no_fence();
    for (Label step = kBounds;;) {
        switch (step) {
            case kBounds:  // The words from the first to the last of the phrase.
                b.starttest(kNotAlt);
                b.lpta_loadp(kEnd);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kStop);
                b.copyvar(kPrevEnd, kStart);
                step = kWord;
                break;
            case kWord:  // A coordinating conjunction? Each word is a test of
                         // its own: what the walk kept for the last one (its
                         // place, the pointers saved for undo) goes, so a
                         // phrase of many words does not fill the
                         // backtracking stack.
                b.starttest(kNotAlt);
                b.lpta_loadp(kPrevEnd);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kWordStart);
                if (same_place(b, kWordStart, kStop)) return b.fail();
                b.bspush_ca(kNextWord);
                if (b.setscan_r(Stream::word) != 0 || b.testFldeq(Stream::word, kCategory, kCoordinating) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kLetters;
                break;
            case kLetters:  // Spelled "ou", with no letter after it.
                b.lpta_loadp(kWordStart);
                if (b.setscan_r(Stream::inp) != 0 ||
                    b.test_string_s(Stream::inp, 2, constant::phrasing::alternative_conjunction) != 0 ||
                    b.test_synch(kNextWord, 1, constant::phrasing::alternative_word_end) != 0) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kNextWord:  // On to the word after it.
                b.lpta_loadp(kWordStart);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kNotAlt, kPrevEnd);
                step = kWord;
                break;
            default:  // kNotAlt, or nothing left to try.
                return b.fail_at(step, kNotAlt);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("isit_por_WH", kWhFrame), &isit_por_WH_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("isit_por_Alt", kAltFrame), &isit_por_Alt_steps>)

}  // namespace lorvana
