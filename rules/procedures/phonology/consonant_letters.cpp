// The consonant letter rules of letter to sound (all but s and x): one rule
// per consonant letter, each putting its phones over its letter, or over the
// letter and the letter it takes with it. The digraphs ch, lh and nh, the
// doubled d, l and r, c and g before e and i, the u of gu and qu (said in
// the words a list names: cinquenta, linguiça), the l before a consonant,
// the strong r, the h that lends itself to the letter before, the German w
// of a few names, y beside a vowel and the final z.
#include <cstdint>

#include "rules/procedures/phonology/letter_rules.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"

namespace lorvana {
namespace {

using namespace phonology;
namespace L = constant::phonology;
using scan_steps::boundary_at_scan;

// ---- Shared shapes ----------------------------------------------------------

// A second letter that goes with the first makes one phone of both (dd,
// nh); otherwise the letter's own phone.
template <const Constant& Second, const Constant& Pair, const Constant& Single>
std::int32_t pair_or_single_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The second letter follows: one phone over both.
                b.starttest(2);
                step = next_letters_are(b, Second) ? 11 : b.backtrack();
                break;
            case 11:  // The second letter goes with the first.
                take_matched(b, 12);
                step = 12;
                break;
            case 12:
                step = insert_phones(b, Pair);
                break;
            case 2:  // Otherwise the letter's own phone.
                step = insert_phones(b, Single);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- c ----------------------------------------------------------------------

std::int32_t c_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // ch: one phone over both letters.
                b.starttest(2);
                step = next_letters_are(b, L::digraph_letter) ? 11 : b.backtrack();
                break;
            case 11:  // The h goes with the c.
                take_matched(b, 12);
                step = 12;
                break;
            case 12:
                step = insert_phones(b, L::c_digraph_phone);
                break;
            case 2:  // Before e or i: said as ç.
                b.starttest(3);
                step = front_vowel_next(b) ? insert_phones(b, L::c_cedille_phone) : b.backtrack();
                break;
            case 3:  // Otherwise said as k.
                step = insert_phones(b, L::k_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- h ----------------------------------------------------------------------

// Is the left edge the start of the span being converted?
bool left_is_span_start(RuleBody& b) { return place_tests::same_place(b, kLeft, global::phonology::diaph_start_ptr); }

// The h has no phone of its own. After a letter it joins the phones of that
// letter; opening the span it is left alone, for the next letter to cover.
std::int32_t h_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                if (!left_is_span_start(b)) {
                    // The phone boundary before the h moves to after it.
                    b.lpta_loadp(kRight);
                    b.proj_def(Stream::phone);
                    b.lpta_loadp(kLeft);
                    b.delete_1pt(Stream::phone);
                }
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- l ----------------------------------------------------------------------

std::int32_t l_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // lh: one phone over both letters.
                b.starttest(2);
                step = next_letters_are(b, L::digraph_letter) ? 11 : b.backtrack();
                break;
            case 11:
                take_matched(b, 12);
                step = 12;
                break;
            case 12:
                step = insert_phones(b, L::l_digraph_phone);
                break;
            case 2:  // ll: one plain l over both.
                b.starttest(3);
                step = next_letters_are(b, L::second_of_l) ? 21 : b.backtrack();
                break;
            case 21:
                take_matched(b, 22);
                step = 22;
                break;
            case 22:
                step = insert_phones(b, L::l_phone);
                break;
            case 3:  // No vowel letter follows (papel, alto): the coda l.
                b.starttest(4);
                step = !next_is_vowel_letter(b) ? insert_phones(b, L::l_coda_phone) : b.backtrack();
                break;
            case 4:  // A vowel follows: the plain l.
                step = insert_phones(b, L::l_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- g and q ------------------------------------------------------------

// The edges, then where a beginning of the span ends, looked up in the
// list of beginnings whose u is said.
constexpr auto kGuQuFrame = frame(kPointer, kPointer, kPointer);
constexpr Local kBeginningEnd = kGuQuFrame[2];

constexpr std::int16_t kSpokenUBeginnings = 25;

// Does a u follow, and a vowel letter after it (guerra, quando)? The scan
// stays after the u.
bool u_and_vowel_follow(RuleBody& b) { return next_letters_are(b, L::second_of_g_q) && vowel_letter_next(b); }

// g and q. Before e or i a g is said as j (gente); q never is. gu and qu
// before a vowel take the u: said before a, o or u (água, quando), silent
// before e or i (guerra, quero) unless the span begins as a word of the
// list (cinquenta, linguiça, frequente). Otherwise the plain consonant.
// judgement: g_rules and q_rules a listed beginning keeps the u of gu and
// qu before e or i, which the spelling no longer marks with ü.
template <bool SoftBeforeFront, const Constant& Soft, const Constant& Single, const Constant& Pair>
std::int32_t gu_qu_steps(RuleBody& b) {
    constexpr Label kSoft = 1;
    constexpr Label kU = 2;
    constexpr Label kTakeU = 21;
    constexpr Label kUBeforeVowel = 22;
    constexpr Label kSpokenU = 23;
    constexpr Label kSpokenUCandidate = 231;
    constexpr Label kSpokenULookup = 232;
    constexpr Label kSpokenUFurther = 233;
    constexpr Label kSilentU = 24;
    constexpr Label kPlain = 3;
    open_letter_rule(b);
    b.pointer_local(kBeginningEnd);
    for (Label step = SoftBeforeFront ? kSoft : kU;;) {
        switch (step) {
            case kSoft:  // Before e or i: said as j.
                b.starttest(kU);
                step = front_vowel_next(b) ? insert_phones(b, Soft) : b.backtrack();
                break;
            case kU:  // The u and a vowel after it.
                b.starttest(kPlain);
                step = u_and_vowel_follow(b) ? kTakeU : b.backtrack();
                break;
            case kTakeU:  // Take the u; the vowel after it keeps its own rule.
                take_matched(b, kUBeforeVowel);
                step = kUBeforeVowel;
                break;
            case kUBeforeVowel:  // Before a, o or u the u is said.
                step = front_vowel_next(b) ? kSpokenU : insert_phones(b, Pair, 2);
                break;
            case kSpokenU:  // Before e or i, a listed beginning up to the u or
                            // past it says it (cinquenta); the shortest is
                            // tried first.
                b.starttest(kSilentU);
                b.lpta_loadp(kRight);
                step = b.setscan_r(Stream::inp) == 0 ? kSpokenUCandidate : b.backtrack();
                break;
            case kSpokenUCandidate:
                step = candidate_at_scan(b, kBeginningEnd, kSpokenULookup, kSpokenUFurther);
                break;
            case kSpokenULookup:
                step = beginning_in_set(b, kBeginningEnd, kSpokenUBeginnings) ? insert_phones(b, Pair, 2)
                                                                               : b.backtrack();
                break;
            case kSpokenUFurther:  // One letter further right.
                step = one_letter_further(b, kSpokenUCandidate);
                break;
            case kSilentU:  // Otherwise the u is silent (guerra, quero).
                step = insert_phones(b, Single);
                break;
            case kPlain:  // No u and vowel: the plain consonant.
                step = insert_phones(b, Single);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- r ----------------------------------------------------------------------

// Is the r strong by what lies before it: the start of a word (rato), or
// l, n or s (honra, Israel)?
bool strong_r_after(RuleBody& b) {
    if (scan_steps::scan_left_from(b, Stream::inp, kLeft) && boundary_at_scan(b, L::diaphone_fence)) return true;
    return previous_letter_is(b, L::second_of_l) || previous_letter_is(b, L::before_strong_r_2) ||
           previous_letter_is(b, L::before_strong_r_3);
}

std::int32_t r_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // rr: one strong r over both.
                b.starttest(2);
                step = next_letters_are(b, L::second_of_r) ? 11 : b.backtrack();
                break;
            case 11:
                take_matched(b, 12);
                step = 12;
                break;
            case 12:
                step = insert_phones(b, L::r_strong_phone);
                break;
            case 2:  // Opening the word, or after l, n or s: strong.
                b.starttest(3);
                step = strong_r_after(b) ? insert_phones(b, L::r_strong_phone) : b.backtrack();
                break;
            case 3:  // Otherwise the tap.
                step = insert_phones(b, L::r_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- w ----------------------------------------------------------------------

// Is the whole span one of the names in which w is said as v (Wagner)?
bool span_is_w_as_v_word(RuleBody& b) {
    return span_in_set(b, global::phonology::diaph_start_ptr, global::phonology::diaph_end_ptr, 61);
}

std::int32_t w_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A German name: said as v.
                b.starttest(2);
                step = span_is_w_as_v_word(b) ? insert_phones(b, L::v_phone) : b.backtrack();
                break;
            case 2:  // Otherwise the glide of the accented u.
                step = insert_phones(b, L::u_glide_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- y ----------------------------------------------------------------------

// The edges, then where the y begins, kept for the look past it.
constexpr auto kYFrame = frame(kPointer, kPointer, kPointer);
constexpr Local kYStart = kYFrame[2];

std::int32_t y_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    b.pointer_local(kYStart);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // After a vowel letter (boy): the glide.
                b.lpta_loadp(kLeft);
                b.lpta_storep(kYStart);
                b.starttest(2);
                step = previous_is_vowel_letter(b) ? insert_phones(b, L::i_glide_phone) : b.backtrack();
                break;
            case 2:  // Before a vowel letter (yara): the glide. The scan steps
                     // over the y from where it begins.
                b.starttest(3);
                b.lpta_loadp(kYStart);
                step = b.setscan_r(Stream::inp) == 0 && b.advance_tok() == 0 && vowel_letter_next(b)
                           ? insert_phones(b, L::i_glide_phone)
                           : b.backtrack();
                break;
            case 3:  // No vowel beside it: the full i.
                step = insert_phones(b, L::i_acute_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- z ----------------------------------------------------------------------

std::int32_t z_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The z ends its word (luz): said as ç. Only a word
                     // boundary lets a scan on the word stream start there.
                b.starttest(2);
                b.lpta_loadp(kRight);
                step = b.setscan_l(Stream::word) == 0 ? insert_phones(b, L::c_cedille_phone) : b.backtrack();
                break;
            case 2:  // Otherwise the voiced z.
                step = insert_phones(b, L::z_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("b_rules", kLetterFrame), &one_phone_steps<L::b_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("c_rules", kLetterFrame), &c_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("c_cedille_rules", kLetterFrame), &one_phone_steps<L::c_cedille_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("d_rules", kLetterFrame), &pair_or_single_steps<L::second_of_d, L::d_digraph_phone, L::d_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("f_rules", kLetterFrame), &one_phone_steps<L::f_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("g_rules", kGuQuFrame), &gu_qu_steps<true, L::j_phone, L::g_phone, L::g_two_phones>>)
LORVANA_RULE_BODY(BodyOf<body_shape("h_rules", kLetterFrame), &h_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("j_rules", kLetterFrame), &one_phone_steps<L::j_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("k_rules", kLetterFrame), &one_phone_steps<L::k_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("l_rules", kLetterFrame), &l_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("m_rules", kLetterFrame), &one_phone_steps<L::m_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("n_rules", kLetterFrame), &pair_or_single_steps<L::digraph_letter, L::n_digraph_phone, L::n_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("p_rules", kLetterFrame), &one_phone_steps<L::p_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("q_rules", kGuQuFrame), &gu_qu_steps<false, L::k_phone, L::k_phone, L::q_two_phones>>)
LORVANA_RULE_BODY(BodyOf<body_shape("r_rules", kLetterFrame), &r_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("t_rules", kLetterFrame), &one_phone_steps<L::t_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("v_rules", kLetterFrame), &one_phone_steps<L::v_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("w_rules", kLetterFrame), &w_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("y_rules", kYFrame), &y_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("z_rules", kLetterFrame), &z_rules_steps>)

}  // namespace lorvana
