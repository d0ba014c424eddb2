// Rule module f61_34, the letters as Portuguese spells them:
// normalize_por_letters walks a run of letters once, left to right, and
// deletes the apostrophe (d'água), replaces the foreign letters by the ones
// a Brazilian reads in their place (señor senhor, Ångström angstrom, Ærø
// aero) and marks the u of qu and gu before a vowel as a consonant
// (quadra, guerra), so that the letter rules do not make it a vowel of its
// own. The ü of pingüim stays: the letter rules sound it.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kn = constant::numbers;
namespace kp = constant::phonology;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::inp, "letter_type", "con");

// What a rule does with the letter it matches.
enum class Change : std::uint8_t { remove, replace, u_as_consonant };

// One rule of the walk: the letters it matches (any of them), what it does
// and, for a replacement, the text and its length.
struct LetterRule {
    Change change;
    Constant letters[4];
    std::uint8_t letter_count;
    Constant replacement;
    std::uint8_t replacement_length;
};

// The rules in the order they are tried; the first whose letter matches
// acts. The second letter of rule 8 is the capital Æ, which never reaches
// the walk (letter_sequence lowers the letters first).
constexpr LetterRule kRules[] = {
    {Change::remove, {constant::text_input::apostrophe}, 1, {}, 0},
    {Change::replace, {kn::letter_e_grave, kn::letter_e_diaeresis, kn::letter_oe_ligature}, 3, kp::e, 1},
    {Change::replace, {kn::letter_s_caron}, 1, kp::x, 1},
    {Change::replace, {kn::letter_a_diaeresis, kn::letter_a_ring}, 2, kp::a, 1},
    {Change::replace, {kn::letter_o_grave, kn::letter_o_diaeresis, kn::letter_o_stroke}, 3, kp::o, 1},
    {Change::replace, {kn::letter_n_tilde}, 1, kp::i_before_nh, 2},
    {Change::replace, {kn::letter_i_grave, kn::letter_i_circumflex, kn::letter_i_diaeresis, kn::letter_y_acute}, 4,
     kp::i, 1},
    {Change::replace, {kn::letter_ae_ligature, constant::text_input::upper_aelig}, 2, kn::ae_replacement, 2},
    {Change::u_as_consonant, {kp::u}, 1, {}, 0},
    {Change::replace, {kn::letter_u_circumflex}, 1, kp::u, 1},
    {Change::replace, {kn::letter_sharp_s}, 1, kp::s, 1},
};

// normalize_por_letters: the run's edges, the place before the letter
// under examination and the place after it.
constexpr auto kNormalizeFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kNormalizeFrame[0];      // parameter 1
constexpr Local kEnd = kNormalizeFrame[1];        // parameter 2
constexpr Local kAt = kNormalizeFrame[2];         // before the letter
constexpr Local kLetterEnd = kNormalizeFrame[3];  // after it

// Is the letter at kAt one of the rule's letters?
bool matches(RuleBody& b, const LetterRule& rule) {
    for (std::uint8_t k = 0; k < rule.letter_count; ++k) {
        if (string_after(b, Stream::inp, kAt, rule.letters[k])) return true;
    }
    return false;
}

// The u between q or g and a vowel is a consonant: its letter_type says
// so. False when the context is not there or the mark cannot be made.
bool u_made_consonant(RuleBody& b) {
    if (!string_before(b, Stream::inp, kAt, kp::q) && !string_before(b, Stream::inp, kAt, kp::g)) return false;
    if (!scan_right_from(b, Stream::inp, kLetterEnd) || !unit_has(b, Stream::inp, kLetterType, kVowel)) return false;
    b.lpta_rpta_loadp(kAt, kLetterEnd);
    return b.mark_s(Stream::inp, kLetterType, kConsonant, 0) == 0;
}

// What happened to the letter at kAt.
enum class Outcome : std::uint8_t { removed, other };

Outcome apply_first_rule(RuleBody& b) {
    for (const LetterRule& rule : kRules) {
        if (!matches(b, rule)) continue;
        switch (rule.change) {
            case Change::remove:
                if (b.call<"delete_inp_from_right">(kAt, kLetterEnd) == 0) return Outcome::removed;
                break;  // not deleted: the next rule is tried
            case Change::replace:
                b.lpta_rpta_loadp(kAt, kLetterEnd);
                if (b.insert_2pt_s(Stream::inp, rule.replacement_length, rule.replacement, 0) == 0) {
                    return Outcome::other;
                }
                break;  // not replaced: the next rule is tried
            case Change::u_as_consonant:
                // A u in no such context stays as it is, and no later rule
                // looks at it.
                u_made_consonant(b);
                return Outcome::other;
        }
    }
    return Outcome::other;
}

std::int32_t normalize_por_letters_steps(RuleBody& b) {
    constexpr Label kHead = 2;
    constexpr Label kLetter = 3;
    constexpr Label kNext = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kAt);
    b.pointer_local(kLetterEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the run's start.
                b.copyvar(kAt, kStart);
                step = kHead;
                break;
            case kHead:  // At the run's end the walk is done.
                if (scan_right_from(b, Stream::inp, kAt) && scan_is_at(b, kEnd)) return b.succeed();
                step = kLetter;
                break;
            case kLetter:  // The letter after kAt, if any, and the rules on it.
                           // After a deletion the next letter stands at kAt:
                           // it is examined from the loop's head.
                           // judgement: normalize_por_letters after a deletion the walk goes on from the same place, not from the run's start
                // Each letter's turn commits the last one's, as a turn of a rule
                // loop does: the walk keeps no way back, and under a caller's open
                // test both places would be saved for undo at every letter, until a
                // long run filled the backtracking stack.
                b.bsclear();
                if (!scan_right_from(b, Stream::inp, kAt) || !passes(b)) {
                    step = kNext;
                    break;
                }
                keep_scan_place(b, kLetter, kLetterEnd);
                step = apply_first_rule(b) == Outcome::removed ? kHead : kNext;
                break;
            case kNext:  // Over one letter; the second of a two-letter
                         // replacement is examined next. Past the last letter
                         // of the input the walk is done too.
                if (!scan_right_from(b, Stream::inp, kAt) || !passes(b)) return b.succeed();
                keep_scan_place(b, kNext, kAt);
                if (scan_is_at(b, kEnd)) return b.succeed();
                step = kLetter;
                break;
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("normalize_por_letters", kNormalizeFrame), &normalize_por_letters_steps>)

}  // namespace lorvana
