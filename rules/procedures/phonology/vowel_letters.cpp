// The vowel letter rules of letter to sound (rule module f61_37): one rule
// per vowel letter or group of accented letters, each putting one or two
// phones over its letter, or over the letter and the letters it takes.
// Accented letters, an e or o that ends the converted span, vowels before
// m or n, the vowels after ã and õ, i and u after another vowel, and the
// final am, em and ui.
#include <cstdint>

#include "rules/procedures/phonology/letter_rules.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"

namespace lorvana {
namespace {

using namespace phonology;
namespace L = constant::phonology;

// ---- Shared shapes ----------------------------------------------------------

// The nasal phone before m or n, else the plain one (à á â, ô; í ó ú).
// judgement: i_acute_rules, o_acute_rules and u_acute_rules take the nasal
// alternative of i, o and u as the other accented vowels do: índio,
// símbolo, língua and cúmplice have a nasal stressed vowel.
template <const Constant& Nasal, const Constant& Plain>
std::int32_t nasal_or_plain_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a nasal consonant: the nasal phone over both.
                b.starttest(2);
                step = nasal_consonant_follows(b) ? insert_phones(b, Nasal) : b.backtrack();
                break;
            case 2:  // Otherwise the plain phone.
                step = insert_phones(b, Plain);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// A final em, or an en before a final s (tem, também, homens): the e and
// its nasal consonant end the word. Only the m or n goes with the e; the
// s keeps its own rule.
// judgement: e_rules a final em takes its glide, as a final am does: the
// nasal e alone would drop the glide of tem, bem and também.
bool final_em_follows(RuleBody& b) {
    if (next_letters_are(b, L::m) && letters_end_word_at_scan(b)) return true;
    return next_letters_are(b, L::n) && b.test_string_s(Stream::inp, 1, L::s) == 0 && letters_end_word_at_scan(b);
}
void take_final_nasal(RuleBody& b, Label insert_step) {
    if (!next_letters_are(b, L::m)) next_letters_are(b, L::n);
    take_matched(b, insert_step);
}

// é and ê: the final em, the nasal e before m or n, else the letter's own.
template <const Constant& Own>
std::int32_t accented_e_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A final em or en(s): the nasal e and its glide.
                b.starttest(2);
                step = final_em_follows(b) ? 11 : b.backtrack();
                break;
            case 11:  // The m or n goes with the e.
                take_final_nasal(b, 12);
                step = 12;
                break;
            case 12:
                step = insert_phones(b, L::final_em_phones, 2);
                break;
            case 2:  // Before a nasal consonant: the nasal e over both.
                b.starttest(3);
                step = nasal_consonant_follows(b) ? insert_phones(b, L::nasal_e_phone) : b.backtrack();
                break;
            case 3:  // Otherwise the letter's own phone.
                step = insert_phones(b, Own);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- a ----------------------------------------------------------------------

std::int32_t a_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A final am (falam): the nasal a and its glide over both.
                b.starttest(2);
                step = next_letters_are(b, L::m) && letters_end_word_at_scan(b) ? 11 : b.backtrack();
                break;
            case 11:  // The m goes with the a.
                take_matched(b, 12);
                step = 12;
                break;
            case 12:
                step = insert_phones(b, L::final_am_phones, 2);
                break;
            case 2:  // Before a nasal consonant: the nasal a over both.
                b.starttest(3);
                step = nasal_consonant_follows(b) ? insert_phones(b, L::a_tilde_phone) : b.backtrack();
                break;
            case 3:  // Otherwise the plain a.
                step = insert_phones(b, L::plain_a_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- e ----------------------------------------------------------------------

std::int32_t e_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A restored acute accent: the open e.
                b.starttest(2);
                step = own_accent_is(b, kAcute) ? insert_phones(b, L::e_acute_phone) : b.backtrack();
                break;
            case 2:  // A restored circumflex: the close e.
                b.starttest(3);
                step = own_accent_is(b, kCircumflex) ? insert_phones(b, L::e_circ_phone) : b.backtrack();
                break;
            case 3:  // After ã or õ: the glide of mãe and põe.
                b.starttest(4);
                step = previous_letter_is(b, L::a_tilde) || previous_letter_is(b, L::o_tilde)
                           ? insert_phones(b, L::after_nasal_phone)
                           : b.backtrack();
                break;
            case 4:  // The e ends the span: said as i.
                b.starttest(5);
                step = right_is_span_end(b) ? insert_phones(b, L::i_acute_phone) : b.backtrack();
                break;
            case 5:  // A final em or en(s): the nasal e and its glide.
                b.starttest(6);
                step = final_em_follows(b) ? 51 : b.backtrack();
                break;
            case 51:  // The m or n goes with the e.
                take_final_nasal(b, 52);
                step = 52;
                break;
            case 52:
                step = insert_phones(b, L::final_em_phones, 2);
                break;
            case 6:  // Before a nasal consonant: the nasal e over both.
                b.starttest(7);
                step = nasal_consonant_follows(b) ? insert_phones(b, L::nasal_e_phone) : b.backtrack();
                break;
            case 7:  // A v before and an l that ends the span (amável): the
                     // open e; the l keeps its own rule.
                b.starttest(8);
                step = previous_letter_is(b, L::v) && next_letters_are(b, L::l) && span_ends_at_scan(b)
                           ? insert_phones(b, L::e_acute_phone)
                           : b.backtrack();
                break;
            case 8:  // Otherwise the close e.
                step = insert_phones(b, L::e_circ_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- i ----------------------------------------------------------------------

std::int32_t i_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // After ã: the glide of cãibra.
                b.starttest(2);
                step = previous_letter_is(b, L::a_tilde) ? insert_phones(b, L::after_nasal_phone) : b.backtrack();
                break;
            case 2:  // Before a nasal consonant: the nasal i over both.
                b.starttest(3);
                step = nasal_consonant_follows(b) ? insert_phones(b, L::nasal_i_phone) : b.backtrack();
                break;
            case 3:  // After a vowel, the context chooses the full vowel or the
                     // glide.
                     // judgement: i_rules the phone before must be a vowel as
                     // well: the silent u of gu and qu is none (guia, quieto).
                b.starttest(4);
                if (!previous_is_vowel_letter(b) || !vowel_phone_before(b)) {
                    step = b.backtrack();
                } else if (next_letters_are(b, L::r) && letters_end_word_at_scan(b)) {
                    step = insert_phones(b, L::i_acute_phone);  // a. before a final r (sair)
                } else if (next_letters_are(b, L::u)) {
                    step = insert_phones(b, L::i_acute_phone);  // b. before u (saiu)
                } else if (next_is_vowel_letter(b)) {
                    step = insert_phones(b, L::i_glide_phone);  // c. before a vowel (praia)
                } else if (next_letters_are(b, L::i_before_nh, 2)) {
                    step = insert_phones(b, L::i_acute_phone);  // d. before nh (rainha)
                } else if (!previous_letter_is(b, L::i) && !previous_letter_is(b, L::u)) {
                    step = insert_phones(b, L::i_glide_phone);  // e. after a, e or o (leite)
                } else {
                    step = insert_phones(b, L::i_acute_phone);  // f. after i or u (ruim)
                }
                break;
            case 4:  // Otherwise the full vowel.
                step = insert_phones(b, L::i_acute_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- o ----------------------------------------------------------------------

std::int32_t o_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A restored acute accent: the open o.
                b.starttest(2);
                step = own_accent_is(b, kAcute) ? insert_phones(b, L::o_acute_phone) : b.backtrack();
                break;
            case 2:  // A restored circumflex: the close o.
                b.starttest(3);
                step = own_accent_is(b, kCircumflex) ? insert_phones(b, L::o_circ_phone) : b.backtrack();
                break;
            case 3:  // After ã: the glide of mão.
                b.starttest(4);
                step = previous_letter_is(b, L::a_tilde) ? insert_phones(b, L::o_after_a_tilde_phone) : b.backtrack();
                break;
            case 4:  // The o ends the span: said as u.
                b.starttest(5);
                step = right_is_span_end(b) ? insert_phones(b, L::u_acute_phone) : b.backtrack();
                break;
            case 5:  // Before a nasal consonant: the nasal o over both.
                b.starttest(6);
                step = nasal_consonant_follows(b) ? insert_phones(b, L::o_tilde_phone) : b.backtrack();
                break;
            case 6:  // Otherwise the close o.
                step = insert_phones(b, L::o_circ_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

// ---- u ----------------------------------------------------------------------

// Is the last phone of the letters before the u itself a u (duunviro)?
bool phone_before_is_u(RuleBody& b) {
    return scan_steps::scan_left_from(b, Stream::phone, kLeft) && phone_tests::named(b, phone_tests::phone("u"));
}

std::int32_t u_rules_steps(RuleBody& b) {
    open_letter_rule(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a nasal consonant: the nasal u over both.
                b.starttest(2);
                step = nasal_consonant_follows(b) ? insert_phones(b, L::nasal_u_phone) : b.backtrack();
                break;
            case 2:  // After a vowel other than u: the glide of céu and mau.
                b.starttest(3);
                step = vowel_phone_before(b) && !phone_before_is_u(b) ? insert_phones(b, L::u_glide_phone)
                                                                      : b.backtrack();
                break;
            case 3:  // A ui that ends the span (fui): both letters, two phones.
                b.starttest(4);
                step = next_letters_are(b, L::i) && span_ends_at_scan(b) ? 31 : b.backtrack();
                break;
            case 31:  // The i goes with the u.
                next_letters_are(b, L::i);
                take_matched(b, 32);
                step = 32;
                break;
            case 32:
                step = insert_phones(b, L::final_ui_phones, 2);
                break;
            case 4:  // Otherwise the full vowel.
                step = insert_phones(b, L::u_acute_phone);
                break;
            case kInserted:
                return letter_rule_done(b);
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("a_rules", kLetterFrame), &a_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("accented_a_rules", kLetterFrame), &nasal_or_plain_steps<L::a_tilde_phone, L::plain_a_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("a_tilda_rules", kLetterFrame), &one_phone_steps<L::a_tilde_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("e_rules", kLetterFrame), &e_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("e_acute_rules", kLetterFrame), &accented_e_steps<L::e_acute_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("e_circon_rules", kLetterFrame), &accented_e_steps<L::e_circ_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("i_rules", kLetterFrame), &i_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("i_acute_rules", kLetterFrame), &nasal_or_plain_steps<L::nasal_i_phone, L::i_acute_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("o_rules", kLetterFrame), &o_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("o_acute_rules", kLetterFrame), &nasal_or_plain_steps<L::o_tilde_phone, L::o_acute_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("o_circon_rules", kLetterFrame), &nasal_or_plain_steps<L::o_tilde_phone, L::o_circ_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("o_tilda_rules", kLetterFrame), &one_phone_steps<L::o_tilde_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("u_rules", kLetterFrame), &u_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("u_acute_rules", kLetterFrame), &nasal_or_plain_steps<L::nasal_u_phone, L::u_acute_phone>>)
LORVANA_RULE_BODY(BodyOf<body_shape("accented_u_rules", kLetterFrame), &one_phone_steps<L::u_glide_phone>>)

}  // namespace lorvana
