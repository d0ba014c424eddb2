// The letter-to-sound driver (rule module f61_37): the letters of a word's
// span walked left to right, each given to the rule of its letter, which
// puts the letter's phones on the phone stream; then the phone boundaries
// tidied after letters that made no phone and after doubled consonants.
// And the test the vowel rules share for a vowel made nasal by the m or n
// after it.
#include <cstdint>

#include "rules/procedures/phonology/letter_reads.h"
#include "rules/procedures/phonology/letter_rules.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using phonology::kConsonantPhone;
using phonology::kLetterType;
using phonology::kPhoneClass;
using phonology::kVowelLetter;
using phonology::letter_after_is;
using place_tests::same_place;
using scan_steps::boundary_at_scan;
using scan_steps::scan_right_from;

constexpr std::uint8_t kInpName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetterH = value_of(Stream::inp, "name", "h");

// generate_diaphones: the span's start, the stem end (in-out) and the
// span's end; the current letter's edges, where the walk stops, and the
// last two phones, compared for a doubled consonant.
constexpr auto kDiaphonesFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                       token_of(Stream::phone), token_of(Stream::phone));
constexpr Local kSpanStart = kDiaphonesFrame[0];  // parameter 1
constexpr Local kStemEnd = kDiaphonesFrame[1];    // parameter 2 (in-out)
constexpr Local kSpanEnd = kDiaphonesFrame[2];    // parameter 3
constexpr Local kLeft = kDiaphonesFrame[3];       // the current letter's left edge
constexpr Local kRight = kDiaphonesFrame[4];      // its right edge, moved by a rule that takes letters
constexpr Local kStop = kDiaphonesFrame[5];       // where the walk stops
constexpr Local kLastPhone = kDiaphonesFrame[6];
constexpr Local kPhoneBefore = kDiaphonesFrame[7];

// A letter of a chain and the rule it selects.
struct ChainLink {
    Constant letter;
    std::int32_t (*rule)(RuleBody&);
};
template <SymbolName Rule>
std::int32_t call_rule(RuleBody& b) {
    return b.call<Rule>(kLeft, kRight);
}

constexpr ChainLink kVowelChain[] = {
    {L::a, &call_rule<"a_rules">},
    {L::a_grave, &call_rule<"accented_a_rules">},
    {L::a_acute, &call_rule<"accented_a_rules">},
    {L::a_circ, &call_rule<"accented_a_rules">},
    {L::a_tilde, &call_rule<"a_tilda_rules">},
    {L::e, &call_rule<"e_rules">},
    {L::e_acute, &call_rule<"e_acute_rules">},
    {L::e_circ, &call_rule<"e_circon_rules">},
    {L::i, &call_rule<"i_rules">},
    {L::i_acute, &call_rule<"i_acute_rules">},
    {L::o, &call_rule<"o_rules">},
    {L::o_acute, &call_rule<"o_acute_rules">},
    {L::o_circ, &call_rule<"o_circon_rules">},
    {L::o_tilde, &call_rule<"o_tilda_rules">},
    {L::u, &call_rule<"u_rules">},
    {L::u_acute, &call_rule<"u_acute_rules">},
};
constexpr ChainLink kConsonantChain[] = {
    {L::b, &call_rule<"b_rules">},
    {L::c, &call_rule<"c_rules">},
    {L::c_cedille, &call_rule<"c_cedille_rules">},
    {L::d, &call_rule<"d_rules">},
    {L::f, &call_rule<"f_rules">},
    {L::g, &call_rule<"g_rules">},
    {L::h, &call_rule<"h_rules">},
    {L::j, &call_rule<"j_rules">},
    {L::k, &call_rule<"k_rules">},
    {L::l, &call_rule<"l_rules">},
    {L::m, &call_rule<"m_rules">},
    {L::n, &call_rule<"n_rules">},
    {L::p, &call_rule<"p_rules">},
    {L::q, &call_rule<"q_rules">},
    {L::r, &call_rule<"r_rules">},
    {L::s, &call_rule<"s_rules">},
    {L::t, &call_rule<"t_rules">},
    {L::u_diaeresis, &call_rule<"accented_u_rules">},
    {L::u_grave, &call_rule<"accented_u_rules">},
    {L::v, &call_rule<"v_rules">},
    {L::w, &call_rule<"w_rules">},
    {L::x, &call_rule<"x_rules">},
    {L::y, &call_rule<"y_rules">},
    {L::z, &call_rule<"z_rules">},
};

// Does a sync mark at the left edge, up to the first phone after it, open
// the word? (The left edge lies on the phone stream.)
bool opens_word(RuleBody& b) {
    return scan_right_from(b, Stream::phone, kLeft) && boundary_at_scan(b, L::merge_stop_sync);
}

// The first letter of `chain` that the letter at the left edge is selects
// its rule, which is called with the letter's edges; its answer does not
// matter. A letter of no chain gets no phone.
template <std::size_t N>
void convert_letter(RuleBody& b, const ChainLink (&chain)[N]) {
    for (const ChainLink& link : chain) {
        if (letter_after_is(b, kLeft, link.letter)) {
            link.rule(b);
            return;
        }
    }
}

std::int32_t generate_diaphones_steps(RuleBody& b) {
    constexpr Label kStemEndO = 2;
    constexpr Label kStemEndA = 21;
    constexpr Label kStemEndSpan = 22;
    constexpr Label kSpan = 3;
    constexpr Label kWalkHead = 4;
    constexpr Label kDispatch = 5;
    constexpr Label kMerge = 6;
    constexpr Label kDoubled = 7;
    constexpr Label kSpanEndTest = 8;
    constexpr Label kNextLetterTaken = 81;
    constexpr Label kSpanEndMet = 82;
    constexpr Label kRightMet = 83;
    constexpr Label kDone = 9;
    b.bind(kSpanStart, 1);
    b.bind(kStemEnd, 2);
    b.bind(kSpanEnd, 3);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    b.pointer_local(kStop);
    b.token_local(kLastPhone);
    b.token_local(kPhoneBefore);
    b.fence(1, L::diaphone_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A word with phones from a dictionary or from phonetic
                     // input is left as it is.
                if (b.test_var_eq(global::phonology::dict_phones_found, 1) == 0 ||
                    b.test_var_eq(global::phonology::spr_word, 1) == 0) {
                    return b.succeed();
                }
                b.lpta_loadp(kSpanEnd);
                step = b.setscan_l(Stream::inp) == 0 ? kStemEndO : kSpan;
                break;
            case kStemEndO:  // The stem ends before a final o ...
                b.starttest(kStemEndA);
                b.lpta_loadp(kSpanEnd);
                b.setscan_l(Stream::inp);
                if (b.test_string_s(Stream::inp, 1, L::o) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kSpan, kStemEnd);
                step = kSpan;
                break;
            case kStemEndA:  // ... or a final a ...
                b.starttest(kStemEndSpan);
                b.lpta_loadp(kSpanEnd);
                b.setscan_l(Stream::inp);
                if (b.test_string_s(Stream::inp, 1, L::a) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kSpan, kStemEnd);
                step = kSpan;
                break;
            case kStemEndSpan:  // ... and otherwise with the span.
                b.copyvar(kStemEnd, kSpanEnd);
                step = kSpan;
                break;
            case kSpan:  // The span the letter rules read, and the walk's
                         // first letter and its stop.
                b.copyvar(global::phonology::diaph_start_ptr, kSpanStart);
                b.copyvar(global::phonology::diaph_end_ptr, kSpanEnd);
                b.lpta_loadp(kSpanStart);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kLeft);
                b.lpta_loadp(kSpanEnd);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kStop);
                step = kWalkHead;
                break;
            case kWalkHead:  // The next letter, until the stop. Nothing of the
                             // letter before is wanted back.
                b.startloop(kDone);
                if (same_place(b, kLeft, kStop)) {
                    step = kDone;
                    break;
                }
                b.lpta_loadp(kLeft);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0) {
                    step = kDone;
                    break;
                }
                b.savescptr(kDispatch, kRight);
                step = kDispatch;
                break;
            case kDispatch:  // The letter's rule, chosen by the letter: a vowel
                             // letter from the vowel chain, any other from the
                             // consonant chain.
                b.lpta_loadp(kLeft);
                b.setscan_r(Stream::inp);
                if (b.testFldeq(Stream::inp, kLetterType, kVowelLetter) == 0) {
                    convert_letter(b, kVowelChain);
                } else {
                    convert_letter(b, kConsonantChain);
                }
                step = kMerge;
                break;
            case kMerge:  // Letters without phones before this one: when no
                          // phone lies between its left edge and the phone
                          // boundary before it, its phones reach back over
                          // them, unless the letter opens the word.
                b.lpta_loadp(kLeft);
                if (b.setscan_l(Stream::phone) == 0 && b.advanc() == 0 && !opens_word(b)) {
                    b.lpta_loadp(kLeft);
                    b.delete_1pt(Stream::phone);
                }
                step = kDoubled;
                break;
            case kDoubled:  // Two equal consonant phones in a row (Otto): the
                            // first covers both letters.
                b.lpta_loadp(kRight);
                if (b.setscan_l(Stream::phone) == 0 && b.savetok(kLastPhone) == 0 &&
                    b.testFldeq(Stream::phone, kPhoneClass, kConsonantPhone) == 0 && b.advance_tok() == 0 &&
                    b.savetok(kPhoneBefore) == 0 && b.advance_tok() == 0 &&
                    b.testeq_tvars(kLastPhone, kPhoneBefore) == 0) {
                    b.call<"delete_phone_from_left">(kLeft, kRight);
                }
                step = kSpanEndTest;
                break;
            case kSpanEndTest:  // The walk ends once the letters converted reach
                                // the span's end, or go past it (a rule may take
                                // a letter beyond a stripped suffix's edge):
                                // look for the end from the left edge up to the
                                // right edge, letter by letter.
                b.lpta_loadp(kLeft);
                step = b.setscan_r(Stream::inp) == 0 ? kNextLetterTaken : kDone;
                break;
            case kNextLetterTaken:
                step = b.advance_tok() == 0 ? kSpanEndMet : kDone;
                break;
            case kSpanEndMet:  // The end lies in the gap after this letter: the
                               // walk is over. The scan comes back for the next
                               // look.
                b.bspush_ca_scan(kRightMet);
                b.lpta_loadp(global::phonology::diaph_end_ptr);
                step = b.test_ptr() == 0 ? kDone : b.backtrack();
                break;
            case kRightMet:  // The right edge lies in this gap: the next letter
                             // starts there. Otherwise on to the next letter taken.
                b.bspush_ca_scan(kNextLetterTaken);
                b.lpta_loadp(kRight);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(kLeft, kRight);
                step = kWalkHead;
                break;
            case kDone:
                b.write_back(kStemEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// is_nasalized_vowel: the vowel's right edge (in-out).
constexpr auto kNasalFrame = frame(kPointer);
constexpr Local kVowelEnd = kNasalFrame[0];

std::int32_t is_nasalized_vowel_steps(RuleBody& b) {
    b.bind(kVowelEnd, 1);
    b.fence(1, L::letter_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An m not followed by a vowel (tempo, também, homem).
                b.starttest(2);
                if (!letter_after_is(b, kVowelEnd, L::m)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(11, kVowelEnd);
                step = 11;
                break;
            case 11:
                step = phonology::vowel_letter_next(b) ? b.backtrack() : 3;
                break;
            case 2:  // An n followed by neither a vowel nor an h (ponte, ainda;
                     // not banho, where nh is a consonant of its own).
                b.starttest(4);
                if (!letter_after_is(b, kVowelEnd, L::n)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(21, kVowelEnd);
                step = 21;
                break;
            case 21:
                step = phonology::vowel_letter_next(b) || b.testFldeq(Stream::inp, kInpName, kLetterH) == 0
                           ? b.backtrack()
                           : 3;
                break;
            case 3:  // The vowel's phone covers the consonant.
                b.write_back(kVowelEnd, 1);
                return b.succeed();
            default:  // Step 4: no nasal consonant follows.
                return b.fail_at(step, 4);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("generate_diaphones", kDiaphonesFrame), &generate_diaphones_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_nasalized_vowel", kNasalFrame), &is_nasalized_vowel_steps>)

}  // namespace lorvana
