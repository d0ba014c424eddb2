// The letter rules of letter to sound for s and x, the two consonants whose
// phone depends most on their context. s: voiced between vowels, after the
// prefixes trans- and obs- (transação, obséquio) and before the voiced
// consonants; one phone over sch; else s. x: s before a consonant, ks after
// r, ch elsewhere after a non-vowel; between vowels ch before the final ar
// of deixar, else chosen by word lists of letter sequences and beginnings
// (sexo, táxi, próximo, hexágono) and by the beginnings ex-, inex-, coex-
// and êx- (z); a final x is ks unless the whole word is listed.
#include <cstdint>

#include "rules/procedures/phonology/letter_rules.h"
#include "rules/procedures/shared/scan_steps.h"

namespace lorvana {
namespace {

using namespace phonology;
namespace L = constant::phonology;

constexpr std::uint8_t kConsonantLetter = value_of(Stream::inp, "letter_type", "con");

// Is the unit right after the current letter a consonant letter? False at
// the edge of the structure.
bool next_is_consonant_letter(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::inp, kRight) &&
           scan_steps::unit_has(b, Stream::inp, kLetterType, kConsonantLetter);
}

// Does the span being converted begin where the scan stands (across sync
// marks only)?
bool span_starts_at_scan(RuleBody& b) {
    return scan_steps::scan_is_at(b, global::phonology::diaph_start_ptr);
}

// ---- s ----------------------------------------------------------------------

// The edges, then the left anchor: the left edge kept while a prefix is
// matched before the s, and from which the letters after it are read.
constexpr auto kSFrame = frame(kPointer, kPointer, kPointer);
constexpr Local kAnchor = kSFrame[2];

// Do the `count` letters before the anchor spell the leftward `letters`?
bool letters_before_anchor_are(RuleBody& b, Constant letters, std::uint8_t count) {
    return letters_before_are(b, kAnchor, letters, count);
}

// Stepping over the s from the anchor: is the letter after it `letter`,
// followed by qui? (obséquio, obsequioso)
bool letter_and_qui_follow_s(RuleBody& b, Constant letter) {
    return scan_steps::scan_right_from(b, Stream::inp, kAnchor) && scan_steps::passes(b) &&
           b.test_string_s(Stream::inp, 1, letter) == 0 && b.test_string_s(Stream::inp, 3, L::s_before_qui) == 0;
}

// Is the letter after the s one before which s is voiced (esbelto, desde,
// rasgar, Islã, mesmo, asno, Israel, desvio)?
bool voicing_consonant_next(RuleBody& b) {
    return next_letters_are(b, L::s_voicing_1) || next_letters_are(b, L::second_of_d) ||
           next_letters_are(b, L::s_voicing_3) || next_letters_are(b, L::second_of_l) ||
           next_letters_are(b, L::s_voicing_5) || next_letters_are(b, L::before_strong_r_2) ||
           next_letters_are(b, L::s_voicing_7) || next_letters_are(b, L::s_voicing_8);
}

std::int32_t s_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    b.pointer_local(kAnchor);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a vowel letter: voiced or not by what precedes.
                b.starttest(2);
                step = next_is_vowel_letter(b) ? 11 : b.backtrack();
                break;
            case 11:  // Between vowels (casa): z.
                b.starttest(12);
                step = previous_is_vowel_letter(b) ? insert_phones(b, L::z_phone) : b.backtrack();
                break;
            case 12:  // After tran (transação): z.
                b.starttest(13);
                b.lpta_loadp(kLeft);
                b.lpta_storep(kAnchor);
                step = letters_before_anchor_are(b, L::s_after_tran, 4) ? insert_phones(b, L::z_phone) : b.backtrack();
                break;
            case 13:  // After ob and before e or é and qui (obséquio): z.
                b.starttest(14);
                b.lpta_loadp(kLeft);
                b.lpta_storep(kAnchor);
                step = letters_before_anchor_are(b, L::s_after_ob, 2) &&
                               (letter_and_qui_follow_s(b, L::front_vowel_1) ||
                                letter_and_qui_follow_s(b, L::front_vowel_3))
                           ? insert_phones(b, L::z_phone)
                           : b.backtrack();
                break;
            case 14:  // Otherwise before a vowel (sapo, pensar): s. Should
                      // that fail to go in, the next alternative is tried.
                b.starttest(2);
                step = insert_phones(b, L::c_cedille_phone);
                break;
            case 2:  // Before a voiced consonant (mesmo): z.
                b.starttest(3);
                step = voicing_consonant_next(b) ? insert_phones(b, L::z_phone) : b.backtrack();
                break;
            case 3:  // sch (Schmidt): one phone over the three letters.
                b.starttest(4);
                step = next_letters_are(b, L::s_group, 2) ? 31 : b.backtrack();
                break;
            case 31:  // The c and the h go with the s.
                take_matched(b, 32);
                step = 32;
                break;
            case 32:
                step = insert_phones(b, L::c_digraph_phone);
                break;
            case 4:  // Otherwise (another consonant, y, the end of the word): s.
                step = insert_phones(b, L::c_cedille_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- x ----------------------------------------------------------------------

// The edges, then where the letters that end in the x begin (looked up
// in the list of such endings), and where a beginning of the span ends
// (looked up in the lists of beginnings).
constexpr auto kXFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr Local kEndingStart = kXFrame[2];
constexpr Local kBeginningEnd = kXFrame[3];

constexpr std::int16_t kKsEndings = 62;
constexpr std::int16_t kKsBeginnings = 63;
constexpr std::int16_t kSBeginnings = 64;
constexpr std::int16_t kZBeginnings = 65;
constexpr std::int16_t kFinalSWords = 66;

bool ending_in_set(RuleBody& b, std::int16_t set) { return span_in_set(b, kEndingStart, kRight, set); }

// Is the letter before the x `letter`, the span opening right before it?
// The scan stays before the letter.
bool span_opens_with_before_x(RuleBody& b, Constant letter) {
    return previous_letter_is(b, letter) && span_starts_at_scan(b);
}

std::int32_t x_rules_steps(RuleBody& b) {
    // Before a vowel, after no vowel.
    constexpr Label kAfterR = 21;
    constexpr Label kNotAfterVowel = 22;
    // Between vowels, in order.
    constexpr Label kFinalAr = 40;
    constexpr Label kKsEnding = 41;
    constexpr Label kKsEndingCandidate = 411;
    constexpr Label kKsEndingLookup = 412;
    constexpr Label kKsEndingFurther = 413;
    constexpr Label kKsBeginning = 42;
    constexpr Label kKsBeginningCandidate = 421;
    constexpr Label kKsBeginningLookup = 422;
    constexpr Label kKsBeginningFurther = 423;
    constexpr Label kExOpening = 43;
    constexpr Label kPrefixedEx = 431;
    constexpr Label kCoEx = 432;
    constexpr Label kEcircOpening = 44;
    constexpr Label kSBeginning = 45;
    constexpr Label kSBeginningCandidate = 451;
    constexpr Label kSBeginningLookup = 452;
    constexpr Label kSBeginningFurther = 453;
    constexpr Label kZBeginning = 46;
    constexpr Label kZBeginningCandidate = 461;
    constexpr Label kZBeginningLookup = 462;
    constexpr Label kZBeginningFurther = 463;
    constexpr Label kBetweenVowelsDefault = 47;
    // Before neither a vowel nor a consonant.
    constexpr Label kFinalDefault = 4;
    open_letter_rule(b);
    b.pointer_local(kEndingStart);
    b.pointer_local(kBeginningEnd);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a consonant letter (sexta, texto): s.
                b.starttest(2);
                step = next_is_consonant_letter(b) ? insert_phones(b, L::c_cedille_phone) : b.backtrack();
                break;
            case 2:  // Before a vowel letter: what precedes decides.
                b.starttest(3);
                if (!next_is_vowel_letter(b)) {
                    step = b.backtrack();
                } else {
                    step = previous_is_vowel_letter(b) ? kFinalAr : kAfterR;
                }
                break;

            case kAfterR:  // After r (marxismo): ks.
                b.starttest(kNotAfterVowel);
                step = previous_letter_is(b, L::second_of_r) ? insert_phones(b, L::x_two_phones, 2) : b.backtrack();
                break;
            case kNotAfterVowel:  // Opening the word or after another consonant
                                  // (xícara, enxada): ch. Should that fail to go
                                  // in, the last alternative is tried.
                b.starttest(3);
                step = insert_phones(b, L::c_digraph_phone);
                break;

            case kFinalAr:  // Before an ar that ends the span (deixar, fixar): ch,
                            // whatever the lists say.
                b.starttest(kKsEnding);
                step = next_letters_are(b, L::x_ending, 2) && span_ends_at_scan(b)
                           ? insert_phones(b, L::c_digraph_phone)
                           : b.backtrack();
                break;

            case kKsEnding:  // The letters from two or more before the x up to
                             // it, in the list of ks endings (sexo, anexo): ks.
                             // The shortest is tried first.
                b.starttest(kKsBeginning);
                b.lpta_loadp(kLeft);
                step = b.setscan_l(Stream::inp) == 0 && b.advance_tok() == 0 && b.advance_tok() == 0
                           ? kKsEndingCandidate
                           : b.backtrack();
                break;
            case kKsEndingCandidate:
                step = candidate_at_scan(b, kEndingStart, kKsEndingLookup, kKsEndingFurther);
                break;
            case kKsEndingLookup:
                step = ending_in_set(b, kKsEndings) ? insert_phones(b, L::x_two_phones, 2) : b.backtrack();
                break;
            case kKsEndingFurther:  // One letter further left.
                step = one_letter_further(b, kKsEndingCandidate);
                break;

            case kKsBeginning:  // The span's beginning up to the x or past it, in
                                // the list of ks beginnings (nexo, táxi): ks.
                b.starttest(kExOpening);
                b.lpta_loadp(kRight);
                step = b.setscan_r(Stream::inp) == 0 ? kKsBeginningCandidate : b.backtrack();
                break;
            case kKsBeginningCandidate:
                step = candidate_at_scan(b, kBeginningEnd, kKsBeginningLookup, kKsBeginningFurther);
                break;
            case kKsBeginningLookup:
                step = beginning_in_set(b, kBeginningEnd, kKsBeginnings) ? insert_phones(b, L::x_two_phones, 2)
                                                                          : b.backtrack();
                break;
            case kKsBeginningFurther:  // One letter further right.
                step = one_letter_further(b, kKsBeginningCandidate);
                break;

            case kExOpening:  // The span opens with ex (exame): z.
                b.starttest(kEcircOpening);
                step = previous_letter_is(b, L::front_vowel_1) ? kPrefixedEx : b.backtrack();
                break;
            case kPrefixedEx:  // ... or with inex (inexato), the scan before the e;
                               // failing that, it comes back for coex.
                if (span_starts_at_scan(b)) {
                    step = insert_phones(b, L::z_phone);
                    break;
                }
                b.bspush_ca_scan(kCoEx);
                step = b.test_string_s(Stream::inp, 2, L::x_prefix_in) == 0 && span_starts_at_scan(b)
                           ? insert_phones(b, L::z_phone)
                           : b.backtrack();
                break;
            case kCoEx:  // ... or with coex (coexistir).
                step = b.test_string_s(Stream::inp, 2, L::x_prefix_co) == 0 && span_starts_at_scan(b)
                           ? insert_phones(b, L::z_phone)
                           : b.backtrack();
                break;

            case kEcircOpening:  // The span opens with êx (êxito): z.
                b.starttest(kSBeginning);
                step = span_opens_with_before_x(b, L::front_vowel_4) ? insert_phones(b, L::z_phone) : b.backtrack();
                break;

            case kSBeginning:  // The span's beginning past the x, in the list of s
                               // beginnings (próximo, máximo): s.
                b.starttest(kZBeginning);
                b.lpta_loadp(kRight);
                step = b.setscan_r(Stream::inp) == 0 && b.advance_tok() == 0 ? kSBeginningCandidate : b.backtrack();
                break;
            case kSBeginningCandidate:
                step = candidate_at_scan(b, kBeginningEnd, kSBeginningLookup, kSBeginningFurther);
                break;
            case kSBeginningLookup:
                step = beginning_in_set(b, kBeginningEnd, kSBeginnings) ? insert_phones(b, L::c_cedille_phone)
                                                                         : b.backtrack();
                break;
            case kSBeginningFurther:
                step = one_letter_further(b, kSBeginningCandidate);
                break;

            case kZBeginning:  // The span's beginning up to the x or past it, in
                               // the list of z beginnings (hexágono): z.
                b.starttest(kBetweenVowelsDefault);
                b.lpta_loadp(kRight);
                step = b.setscan_r(Stream::inp) == 0 ? kZBeginningCandidate : b.backtrack();
                break;
            case kZBeginningCandidate:
                step = candidate_at_scan(b, kBeginningEnd, kZBeginningLookup, kZBeginningFurther);
                break;
            case kZBeginningLookup:
                step = beginning_in_set(b, kBeginningEnd, kZBeginnings) ? insert_phones(b, L::z_phone)
                                                                         : b.backtrack();
                break;
            case kZBeginningFurther:
                step = one_letter_further(b, kZBeginningCandidate);
                break;

            case kBetweenVowelsDefault:  // Otherwise between vowels (vexame,
                                         // peixe): ch. Should that fail to go
                                         // in, the last alternative is tried.
                b.starttest(3);
                step = insert_phones(b, L::c_digraph_phone);
                break;

            case 3:  // Before neither a vowel nor a consonant (tórax, x before
                     // y): s in the words listed whole.
                b.starttest(kFinalDefault);
                step = span_in_set(b, global::phonology::diaph_start_ptr, global::phonology::diaph_end_ptr,
                                   kFinalSWords)
                           ? insert_phones(b, L::c_cedille_phone)
                           : b.backtrack();
                break;
            case kFinalDefault:  // Otherwise: ks.
                step = insert_phones(b, L::x_two_phones, 2);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("s_rules", kSFrame), &s_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("x_rules", kXFrame), &x_rules_steps>)

}  // namespace lorvana
