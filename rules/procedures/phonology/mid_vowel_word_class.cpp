// Whether a stressed e or o written without an accent is said open, by
// word class: three decision lists over the letters around the vowel, the
// word's ending and the word lists of sets 68 to 90. A verb is decided by
// its ending (thematic -er forms, present endings, strong preterites); any
// other word by the letters after its vowel, its syllable count and its
// stem or root. Each list only answers: success lowers the vowel, failure
// keeps it; the caller makes the change.
#include <cstdint>

#include "rules/procedures/phonology/letter_reads.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using phonology::span_in_set;
using place_tests::different_places;
using scan_steps::keep_scan_place;
using scan_steps::scan_left_from;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kConsonantLetter = value_of(Stream::inp, "letter_type", "con");
constexpr std::uint8_t kLetterName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetterH = value_of(Stream::inp, "name", "h");

// A letter string and how many letters it holds.
struct Letters {
    Constant text;
    std::uint8_t count;
};
constexpr Letters kL{L::lc01, 1};
constexpr Letters kR{L::lc02, 1};
constexpr Letters kZ{L::lc03, 1};
constexpr Letters kSes{L::lc04, 3};
constexpr Letters kX{L::lc05, 1};
constexpr Letters kSc{L::lc06, 2};
constexpr Letters kA{L::lc07, 1};
constexpr Letters kO{L::lc08, 1};
constexpr Letters kZa{L::lc09, 2};
constexpr Letters kS{L::lc10, 1};
constexpr Letters kC{L::lc11, 1};
constexpr Letters kSfBefore{L::lc12, 2};  // leftward
constexpr Letters kRa{L::lc13, 2};
constexpr Letters kPostBefore{L::lc14, 4};  // leftward
constexpr Letters kT{L::lc15, 1};
constexpr Letters kE{L::lc16, 1};
constexpr Letters kRte{L::lc17, 3};
constexpr Letters kCa{L::lc18, 2};
constexpr Letters kP{L::lc19, 1};
constexpr Letters kD{L::lc20, 1};
constexpr Letters kM{L::lc21, 1};
constexpr Letters kMos{L::lc22, 3};
constexpr Letters kDes{L::lc23, 3};
constexpr Letters kHeBefore{L::lc24, 2};  // leftward
constexpr Letters kLh{L::lc25, 2};

// The word lists.
constexpr std::int16_t kStrongPreteriteOnsets = 68;
constexpr std::int16_t kClosedBeforeOA = 69;
constexpr std::int16_t kClosedBeforeE = 70;
constexpr std::int16_t kClosedOVerbs = 71;
constexpr std::int16_t kClosedEDisyllableStems = 72;
constexpr std::int16_t kClosedEDisyllableRoots = 73;
constexpr std::int16_t kClosedEClusterStems = 74;
constexpr std::int16_t kClosedEClusterRoots = 75;
constexpr std::int16_t kClosedEloRoots = 76;
constexpr std::int16_t kOpenEStems = 77;
constexpr std::int16_t kOpenERoots = 78;
constexpr std::int16_t kOpenOrStems = 79;
constexpr std::int16_t kClosedOConsonantRoots = 80;
constexpr std::int16_t kMetaphonicStems = 81;
constexpr std::int16_t kClosedOrteRoots = 82;
constexpr std::int16_t kClosedODisyllableStems = 83;
constexpr std::int16_t kClosedODisyllableRoots = 84;
constexpr std::int16_t kClosedOsaRoots = 85;
constexpr std::int16_t kClosedOtoStems = 86;
constexpr std::int16_t kClosedOtoRoots = 87;
constexpr std::int16_t kClosedOloRoots = 88;
constexpr std::int16_t kOpenOStems = 89;
constexpr std::int16_t kOpenORoots = 90;
constexpr std::int16_t kClosedErRoots = 91;

// ---- reading letters --------------------------------------------------------

// Do the letters from the scan position on match `l`, in the scan's direction?
bool then(RuleBody& b, Letters l) { return b.test_string_s(Stream::inp, l.count, l.text) == 0; }

// A rightward (leftward) reading of the letters from `from`; false when
// the scan cannot start there.
bool read_right(RuleBody& b, Var from) { return scan_right_from(b, Stream::inp, from); }
bool read_left(RuleBody& b, Var from) { return scan_left_from(b, Stream::inp, from); }

// Do the letters after `from` spell `a` (then `b2`, then `c`) and end at `end`?
bool after_is(RuleBody& b, Var from, Letters a, Var end) { return read_right(b, from) && then(b, a) && scan_is_at(b, end); }
bool after_is(RuleBody& b, Var from, Letters a, Letters b2, Var end) {
    return read_right(b, from) && then(b, a) && then(b, b2) && scan_is_at(b, end);
}
bool after_is(RuleBody& b, Var from, Letters a, Letters b2, Letters c, Var end) {
    return read_right(b, from) && then(b, a) && then(b, b2) && then(b, c) && scan_is_at(b, end);
}
bool after_is(RuleBody& b, Var from, Letters a, Letters b2, Letters c, Letters d, Var end) {
    return read_right(b, from) && then(b, a) && then(b, b2) && then(b, c) && then(b, d) && scan_is_at(b, end);
}
// Do the letters after `from` begin with `a` (no end asked)?
bool after_begins(RuleBody& b, Var from, Letters a) { return read_right(b, from) && then(b, a); }

// ---- nonverb_e_lowering -----------------------------------------------------

constexpr auto kNonverbFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kNonverbFrame[0];
constexpr Local kVowelRight = kNonverbFrame[1];
constexpr Local kStemEnd = kNonverbFrame[2];
constexpr Local kRootEnd = kNonverbFrame[3];
constexpr Local kWordEnd = kNonverbFrame[4];

void open_nonverb(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kVowelRight, 2);
    b.bind(kStemEnd, 3);
    b.bind(kRootEnd, 4);
    b.bind(kWordEnd, 5);
    b.no_fence();
}

bool stem_in(RuleBody& b, std::int16_t set) { return span_in_set(b, kStart, kStemEnd, set); }
bool root_in(RuleBody& b, std::int16_t set) { return span_in_set(b, kStart, kRootEnd, set); }

// Two consonant letters after the vowel, the second not h (festa, pedra).
bool two_consonants_after(RuleBody& b) {
    return read_right(b, kVowelRight) && takes(b, Stream::inp, kLetterType, kConsonantLetter) &&
           unit_has(b, Stream::inp, kLetterType, kConsonantLetter) && !unit_has(b, Stream::inp, kLetterName, kLetterH);
}

std::int32_t nonverb_e_lowering_steps(RuleBody& b) {
    open_nonverb(b);
    const auto lower = [&] { return b.succeed(); };
    const auto keep = [&] { return b.fail(); };
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // N1: a final l (papel, Israel).
                if (after_is(b, kVowelRight, kL, kRootEnd)) return lower();
                step = 2;
                break;
            case 2:  // N2: a final r is open (mulher, talher) but in the nouns
                     // made of -er infinitives (prazer, dever).
                     // judgement: nonverb_e_lowering the final r looks up
                     // the root in a list of closed -er nouns first; without
                     // it every noun in -er is open.
                if (after_is(b, kVowelRight, kR, kRootEnd)) {
                    return root_in(b, kClosedErRoots) ? keep() : lower();
                }
                step = 3;
                break;
            case 3:  // N3: a final z stays closed (vez, rapidez).
                if (after_is(b, kVowelRight, kZ, kRootEnd)) return keep();
                step = 4;
                break;
            case 4:  // N4: the plural -eses (meses).
                if (after_is(b, kVowelRight, kSes, kWordEnd)) return keep();
                step = 5;
                break;
            case 5:  // N5: two syllables are decided by the word lists alone: closed
                     // when listed (medo, rede), else open (festa, zero).
                if (b.test_var_eq(global::phonology::stem_syllable_count, 2) == 0) {
                    if (stem_in(b, kClosedEDisyllableStems) || root_in(b, kClosedEDisyllableRoots)) return keep();
                    return lower();
                }
                step = 6;
                break;
            case 6:  // N6: before a consonant cluster or x (moderno, reflexo) open, save
                     // before sc (pitoresco) and the words listed.
                if (two_consonants_after(b) || after_begins(b, kVowelRight, kX)) {
                    if (after_begins(b, kVowelRight, kSc) || stem_in(b, kClosedEClusterStems) ||
                        root_in(b, kClosedEClusterRoots))
                        return keep();
                    return lower();
                }
                step = 7;
                break;
            case 7:  // N7: -ela, -elo open (janela) unless listed (cabelo).
                if (after_is(b, kVowelRight, kL, kA, kRootEnd) || after_is(b, kVowelRight, kL, kO, kRootEnd)) {
                    return root_in(b, kClosedEloRoots) ? keep() : lower();
                }
                step = 8;
                break;
            case 8:  // N8: -eza stays closed (beleza).
                if (after_is(b, kVowelRight, kZa, kRootEnd)) return keep();
                step = 9;
                break;
            case 9:  // N9: -esa, -eso stay closed (francesa).
                if (after_is(b, kVowelRight, kS, kA, kRootEnd) || after_is(b, kVowelRight, kS, kO, kRootEnd)) return keep();
                step = 10;
                break;
            case 10:  // N10: -eca, -eco are open (boneca).
                if (after_is(b, kVowelRight, kC, kA, kRootEnd) || after_is(b, kVowelRight, kC, kO, kRootEnd)) return lower();
                step = 11;
                break;
            case 11:  // N11: -sfera is open (atmosfera): sf before the vowel's last
                      // letter, ra after the vowel.
                if (read_left(b, kVowelRight) && b.advance_tok() == 0 && then(b, kSfBefore) &&
                    after_is(b, kVowelRight, kRa, kRootEnd))
                    return lower();
                step = 12;
                break;
            case 12:  // N12: what is left stays closed unless listed open (atleta).
                if (stem_in(b, kOpenEStems) || root_in(b, kOpenERoots)) return lower();
                return keep();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- nonverb_o_lowering -----------------------------------------------------

// After the vowel exactly one consonant letter, then the root's end (sol, voz).
bool one_final_consonant(RuleBody& b) {
    return read_right(b, kVowelRight) && takes(b, Stream::inp, kLetterType, kConsonantLetter) && scan_is_at(b, kRootEnd);
}

// `l` and then o or a, ending at the root end.
bool then_o_or_a(RuleBody& b, Letters l) {
    return after_is(b, kVowelRight, l, kO, kRootEnd) || after_is(b, kVowelRight, l, kA, kRootEnd);
}

std::int32_t nonverb_o_lowering_steps(RuleBody& b) {
    open_nonverb(b);
    const auto lower = [&] { return b.succeed(); };
    const auto keep = [&] { return b.fail(); };
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // O1: a final r stays closed (amor, flor) unless listed (melhor).
                if (after_is(b, kVowelRight, kR, kRootEnd)) return stem_in(b, kOpenOrStems) ? lower() : keep();
                step = 2;
                break;
            case 2:  // O2: -ora of a listed -or stem is open (melhora).
                if (after_is(b, kVowelRight, kRa, kRootEnd) && stem_in(b, kOpenOrStems)) return lower();
                step = 3;
                break;
            case 3:  // O3: one final consonant is open (sol, voz) unless listed (arroz).
                if (one_final_consonant(b)) return root_in(b, kClosedOConsonantRoots) ? keep() : lower();
                step = 4;
                break;
            case 4:  // O4: a final o after -post or a listed stem (novo, imposto): the
                     // singular closed, the form with a suffix open (novos).
                if (after_begins(b, kStemEnd, kO) &&
                    ((read_left(b, kStemEnd) && then(b, kPostBefore)) || stem_in(b, kMetaphonicStems))) {
                    return different_places(b, kRootEnd, kWordEnd) ? lower() : keep();
                }
                step = 5;
                break;
            case 5:  // O5: -ote, -ose are open (pote, dose).
                if (after_is(b, kVowelRight, kT, kE, kRootEnd) || after_is(b, kVowelRight, kS, kE, kRootEnd)) return lower();
                step = 6;
                break;
            case 6:  // O6: -orte is open (forte) unless listed.
                if (after_is(b, kVowelRight, kRte, kRootEnd)) return root_in(b, kClosedOrteRoots) ? keep() : lower();
                step = 7;
                break;
            case 7:  // O7: two syllables are decided by the word lists alone: closed
                     // when listed (bolo, todo), else open (bola).
                if (b.test_var_eq(global::phonology::stem_syllable_count, 2) == 0) {
                    if (stem_in(b, kClosedODisyllableStems) || root_in(b, kClosedODisyllableRoots)) return keep();
                    return lower();
                }
                step = 8;
                break;
            case 8:  // O8: -oso closed, with a suffix open (gostoso, gostosos); -osa
                     // open unless listed (gostosa, esposa).
                     // judgement: nonverb_o_lowering a listed -oso word keeps
                     // its closed o with the plural stripped too (esposos).
                if (after_is(b, kVowelRight, kS, kStemEnd)) {
                    if (after_begins(b, kStemEnd, kO)) {
                        return different_places(b, kRootEnd, kWordEnd) && !root_in(b, kClosedOsaRoots) ? lower() : keep();
                    }
                    return root_in(b, kClosedOsaRoots) ? keep() : lower();
                }
                step = 9;
                break;
            case 9:  // O9: -oca is open (carioca).
                if (after_is(b, kVowelRight, kCa, kRootEnd)) return lower();
                step = 10;
                break;
            case 10:  // O10: -oto, -ota open (idiota) unless listed (garoto).
                if (then_o_or_a(b, kT)) {
                    if (stem_in(b, kClosedOtoStems) || root_in(b, kClosedOtoRoots)) return keep();
                    return lower();
                }
                step = 11;
                break;
            case 11:  // O11: -ola, -oxo, -opa, -oda and the like open (escola) unless
                      // listed (cebola).
                if (then_o_or_a(b, kL) || then_o_or_a(b, kX) || then_o_or_a(b, kP) || then_o_or_a(b, kD)) {
                    return root_in(b, kClosedOloRoots) ? keep() : lower();
                }
                step = 12;
                break;
            case 12:  // O12: what is left stays closed unless listed open (senhora).
                if (stem_in(b, kOpenOStems) || root_in(b, kOpenORoots)) return lower();
                return keep();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- verb_stem_vowel_lowering -----------------------------------------------

constexpr auto kVerbFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort, kPointer);
constexpr Local kVerbStart = kVerbFrame[0];
constexpr Local kVowelLeft = kVerbFrame[1];
constexpr Local kVerbVowelRight = kVerbFrame[2];
constexpr Local kVerbEnd = kVerbFrame[3];
constexpr Local kVowelKind = kVerbFrame[4];
constexpr Local kBaseEnd = kVerbFrame[5];  // left edge of the ending matched

// The -er thematic endings after the vowel, up to the word's end: -sse,
// -sses, -ssem, -ste, -stes (bebesse, bebessem, bebeste); -r, -ra, -ras,
// -ram, -re, -res, -rem, -rmos, -rdes (beber, bebera).
// judgement: verb_stem_vowel_lowering -ssem is a thematic ending as -sses
// is: without it bebessem falls to the present's -em and opens.
bool thematic_ending(RuleBody& b) {
    const Var v = kVerbVowelRight;
    const Var end = kVerbEnd;
    return after_is(b, v, kS, kS, kE, kS, end) || after_is(b, v, kS, kS, kE, kM, end) ||
           after_is(b, v, kS, kS, kE, end) ||
           after_is(b, v, kS, kT, kE, kS, end) || after_is(b, v, kS, kT, kE, end) || after_is(b, v, kR, end) ||
           after_is(b, v, kR, kA, end) || after_is(b, v, kR, kA, kS, end) || after_is(b, v, kR, kA, kM, end) ||
           after_is(b, v, kR, kE, end) || after_is(b, v, kR, kE, kS, end) || after_is(b, v, kR, kE, kM, end) ||
           after_is(b, v, kR, kMos, end) || after_is(b, v, kR, kDes, end);
}

// Does the word end (read leftward, its last letter first) in `last`
// [after `before`]? The scan's place after the letters is the verb base's end.
bool word_ends_in(RuleBody& b, Letters last) {
    if (!(read_left(b, kVerbEnd) && then(b, last))) return false;
    keep_scan_place(b, 1, kBaseEnd);
    return true;
}
bool word_ends_in(RuleBody& b, Letters last, Letters before) {
    if (!(read_left(b, kVerbEnd) && then(b, last) && then(b, before))) return false;
    keep_scan_place(b, 1, kBaseEnd);
    return true;
}

// The present endings -o, -as, -am, -a, tried in that order.
bool present_o_a_ending(RuleBody& b) {
    return word_ends_in(b, kO) || word_ends_in(b, kS, kA) || word_ends_in(b, kM, kA) || word_ends_in(b, kA);
}

bool base_in(RuleBody& b, std::int16_t set) { return span_in_set(b, kVerbStart, kBaseEnd, set); }

std::int32_t verb_stem_vowel_lowering_steps(RuleBody& b) {
    b.bind(kVerbStart, 1);
    b.bind(kVowelLeft, 2);
    b.bind(kVerbVowelRight, 3);
    b.bind(kVerbEnd, 4);
    b.bind(kVowelKind, 5);
    b.pointer_local(kBaseEnd);
    b.fence(1, L::phone_rules_fence);
    const auto lower = [&] { return b.succeed(); };
    const auto keep = [&] { return b.fail(); };
    constexpr Label kBackVowel = 11;
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // VE1: the -er thematic forms stay closed (beber, bebesse), those
                     // of the strong preterites are open (fizera, quiser).
                if (b.read(kVowelKind) != b.read(global::phonology::mid_vowel_e)) {
                    step = kBackVowel;
                    break;
                }
                if (read_left(b, kVerbVowelRight) && b.advance_tok() == 0 && b.advance_tok() == 0 &&
                    thematic_ending(b)) {
                    return span_in_set(b, kVerbStart, kVowelLeft, kStrongPreteriteOnsets) ? lower() : keep();
                }
                step = 2;
                break;
            case 2:  // VE2: after ch the e stays closed (chego, chegue).
                     // judgement: verb_stem_vowel_lowering the h must be that
                     // of ch: the two letters alone also match the nh of
                     // conhece, which is open.
                if (read_left(b, kVerbVowelRight) && then(b, kHeBefore) && then(b, kC)) return keep();
                step = 3;
                break;
            case 3:  // VE3: before lh the e stays closed (aconselho).
                if (after_begins(b, kVerbVowelRight, kLh)) return keep();
                step = 4;
                break;
            case 4:  // VE4: -em, -es, -e are open (bebe, pede) unless the base is listed (feche).
                if (word_ends_in(b, kM, kE) || word_ends_in(b, kS, kE) || word_ends_in(b, kE)) {
                    return base_in(b, kClosedBeforeE) ? keep() : lower();
                }
                step = 5;
                break;
            case 5:  // VE5: -o, -a are open (levo, leva) unless the base is listed (bebo).
                if (present_o_a_ending(b)) return base_in(b, kClosedBeforeOA) ? keep() : lower();
                step = 6;
                break;
            case 6:  // VE6: open, unless a z follows the vowel (fez) or the
                     // ending -mos (bebemos, temos).
                     // judgement: verb_stem_vowel_lowering reads the letter
                     // after the vowel, as N3 does: the vowel's own last
                     // letter is never z. The stressed e of -emos is the
                     // closed thematic or subjunctive e of every verb.
                if (after_begins(b, kVerbVowelRight, kZ) || after_is(b, kVerbVowelRight, kMos, kVerbEnd)) {
                    return keep();
                }
                return lower();
            case kBackVowel:  // VO1: -os, -or stay closed (somos, compor).
                if (word_ends_in(b, kS, kO) || word_ends_in(b, kR, kO)) return keep();
                step = 12;
                break;
            case 12:  // VO2: -o, -a are open (gosto, gosta) unless the base is listed (corro).
                if (present_o_a_ending(b)) return base_in(b, kClosedOVerbs) ? keep() : lower();
                step = 13;
                break;
            case 13:  // VO3: any other ending is open (corre, dorme), but the
                      // thematic forms of the preterite of ser and ir are
                      // closed (fosse, forem, foste).
                      // judgement: verb_stem_vowel_lowering a thematic ending
                      // after an onset of a strong preterite keeps the o, as
                      // the same test lowers the e (fizesse).
                if (thematic_ending(b) && span_in_set(b, kVerbStart, kVowelLeft, kStrongPreteriteOnsets)) {
                    return keep();
                }
                return lower();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("nonverb_e_lowering", kNonverbFrame), &nonverb_e_lowering_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("nonverb_o_lowering", kNonverbFrame), &nonverb_o_lowering_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("verb_stem_vowel_lowering", kVerbFrame), &verb_stem_vowel_lowering_steps>)

}  // namespace lorvana
