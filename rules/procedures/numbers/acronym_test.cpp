// Rule module f61_34, whether a run of capitals is spelled: por_acrotest
// spells what cannot be a Portuguese word (CPF, BNDES) and lets through
// what can (ONU, PETROBRAS). Two sets decide first: the acronyms read as
// words although their clusters say otherwise (USP, Sesc; set 50) and
// those spelled although they could be words (IBGE, UTI; set 51). The
// clusters at the edges are judged by por_legal_initial_cons (a word may
// begin with a consonant and a vowel, with ch, or with a stop or f before
// l or r, but not dl or tl) and por_legal_final_cons (a word may end with a
// vowel and a consonant, or with ns).
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kp = constant::phonology;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::inp, "letter_type", "con");

constexpr std::int16_t kReadAsWords = 50;  // the set of acronyms never spelled
constexpr std::int16_t kSpelled = 51;      // the set of acronyms always spelled

// The letters a cluster may begin with before l or r, in the order tried,
// and the two letters after them; d and t do not go before l.
constexpr Constant kClusterFirsts[] = {kp::b, kp::c, kp::d, kp::f, kp::g, kp::k, kp::p, kp::t};
constexpr Constant kClusterSeconds[] = {kp::l, kp::r};
constexpr bool excluded_pair(const Constant first, const Constant second) {
    return (first.index == kp::d.index || first.index == kp::t.index) && second.index == kp::l.index;
}

// por_acrotest: the run's edges.
constexpr auto kAcrotestFrame = frame(kPointer, kPointer);
// por_legal_initial_cons, por_legal_final_cons: the run's edge.
constexpr auto kEdgeFrame = frame(kPointer);

std::int32_t por_acrotest_steps(RuleBody& b) {
    constexpr Local kStart = kAcrotestFrame[0];  // parameter 1
    constexpr Local kEnd = kAcrotestFrame[1];    // parameter 2
    constexpr Label kConsonants = 2;
    constexpr Label kConsonantsOn = 3;
    constexpr Label kVowels = 4;
    constexpr Label kVowelsOn = 5;
    constexpr Label kSeven = 6;
    constexpr Label kSevenOn = 7;
    constexpr Label kClusters = 8;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The two sets decide first: read as a word, or spelled.
                b.lpta_rpta_loadp(kStart, kEnd);
                if (b.setd_lookup(Stream::inp, kReadAsWords) == 0) return b.fail();
                b.lpta_rpta_loadp(kStart, kEnd);
                if (b.setd_lookup(Stream::inp, kSpelled) == 0) return b.succeed();
                step = kConsonants;
                break;
            case kConsonants:  // Consonants only (one alone, too): spelled.
                step = scan_right_from(b, Stream::inp, kStart) ? kConsonantsOn : kVowels;
                break;
            case kConsonantsOn:
                if (scan_is_at(b, kEnd)) return b.succeed();
                step = takes(b, Stream::inp, kLetterType, kConsonant) ? kConsonantsOn : kVowels;
                break;
            case kVowels:  // Vowels only: spelled too.
                step = scan_right_from(b, Stream::inp, kStart) ? kVowelsOn : kSeven;
                break;
            case kVowelsOn:
                if (scan_is_at(b, kEnd)) return b.succeed();
                step = takes(b, Stream::inp, kLetterType, kVowel) ? kVowelsOn : kSeven;
                break;
            case kSeven:  // Seven letters or more make a word, whatever their
                          // clusters: the scan passes seven units, then goes on
                          // to the end of the run, if it is still ahead.
                if (!scan_right_from(b, Stream::inp, kStart) || !passes(b) || !passes(b) || !passes(b) ||
                    !passes(b) || !passes(b) || !passes(b) || !passes(b)) {
                    step = kClusters;
                    break;
                }
                step = kSevenOn;
                break;
            case kSevenOn:
                if (scan_is_at(b, kEnd)) return b.fail();
                step = passes(b) ? kSevenOn : kClusters;
                break;
            case kClusters:  // Spelled when it begins with consonants no word
                             // begins with, or ends with consonants no word ends
                             // with.
                if (scan_right_from(b, Stream::inp, kStart) && unit_has(b, Stream::inp, kLetterType, kConsonant) &&
                    b.call<"por_legal_initial_cons">(kStart) != 0) {
                    return b.succeed();
                }
                if (!scan_left_from(b, Stream::inp, kEnd)) return b.fail();
                if (unit_has(b, Stream::inp, kLetterType, kConsonant) && b.call<"por_legal_final_cons">(kEnd) != 0) {
                    return b.succeed();
                }
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

// A consonant and a vowel from `at` in the scan's direction.
bool consonant_then_vowel(RuleBody& b) {
    return takes(b, Stream::inp, kLetterType, kConsonant) && unit_has(b, Stream::inp, kLetterType, kVowel);
}

// Three consonants from `at` in the scan's direction.
bool three_consonants(RuleBody& b) {
    return takes(b, Stream::inp, kLetterType, kConsonant) && takes(b, Stream::inp, kLetterType, kConsonant) &&
           unit_has(b, Stream::inp, kLetterType, kConsonant);
}

std::int32_t por_legal_initial_cons_steps(RuleBody& b) {
    constexpr Local kStart = kEdgeFrame[0];  // parameter 1
    b.bind(kStart, 1);
    b.no_fence();
    // A consonant before a vowel begins a word; three consonants do not.
    if (scan_right_from(b, Stream::inp, kStart) && consonant_then_vowel(b)) return b.succeed();
    if (scan_right_from(b, Stream::inp, kStart) && three_consonants(b)) return b.fail();
    // ch.
    if (string_after(b, Stream::inp, kStart, kp::s_group, 2)) return b.succeed();
    // A stop or f before l or r (bl, cr, fl, pr, tr ...), but not dl or tl.
    if (!scan_right_from(b, Stream::inp, kStart)) return b.fail();
    for (const Constant first : kClusterFirsts) {
        if (!string_after(b, Stream::inp, kStart, first)) continue;
        for (const Constant second : kClusterSeconds) {
            if (string_after(b, Stream::inp, kStart, first) && b.test_string_s(Stream::inp, 1, second) == 0) {
                return excluded_pair(first, second) ? b.fail() : b.succeed();
            }
        }
        return b.fail();
    }
    return b.fail();
}

std::int32_t por_legal_final_cons_steps(RuleBody& b) {
    constexpr Local kEnd = kEdgeFrame[0];  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    // A vowel before a final consonant ends a word; three consonants do not.
    if (scan_left_from(b, Stream::inp, kEnd) && consonant_then_vowel(b)) return b.succeed();
    if (scan_left_from(b, Stream::inp, kEnd) && three_consonants(b)) return b.fail();
    // ns.
    if (!scan_left_from(b, Stream::inp, kEnd)) return b.fail();
    return b.test_string_s(Stream::inp, 2, constant::numbers::legal_final_pair) == 0 ? b.succeed() : b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_acrotest", kAcrotestFrame), &por_acrotest_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_legal_initial_cons", kEdgeFrame), &por_legal_initial_cons_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_legal_final_cons", kEdgeFrame), &por_legal_final_cons_steps>)

}  // namespace lorvana
