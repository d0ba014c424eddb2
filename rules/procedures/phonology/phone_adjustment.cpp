// Phone adjustment (rule module f61_36): once a word has its phones,
// syllables and lexical stress, the stressed mid vowel of its root may be
// opened, then the root's phones are walked from the last to the first
// for gliding, epenthesis and affrication.
#include <cstdint>

#include "rules/procedures/phonology/letter_reads.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using phonology::letter_after_is;
using phonology::letter_before_is;
using phonology::letters_after_are;
using phonology::span_in_set;
using scan_steps::keep_scan_place;

constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowelPhone = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kSyllableValue = field_of(Stream::syllable, "name");
constexpr std::uint8_t kAccent = field_of(Stream::inp, "accent");
// Every accent but none: acute and circumflex.
constexpr std::uint8_t kAcute = value_of(Stream::inp, "accent", "acute");
constexpr std::uint8_t kCircumflex = value_of(Stream::inp, "accent", "circ");
constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kVerb = value_of(Stream::word, "category", "verb");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kInfinitive = value_of(Stream::word, "cat2", "inf");

// ---- adjust_phones ----------------------------------------------------------

// The word's start, the stem's end, the root's end and the word's end; the
// walk's position (the current phone's right edge), where it stops, and
// the current phone's left edge.
constexpr auto kAdjustFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t adjust_phones_steps(RuleBody& b) {
    constexpr Local kWordStart = kAdjustFrame[0];  // parameter 1
    constexpr Local kStemEnd = kAdjustFrame[1];    // parameter 2
    constexpr Local kRootEnd = kAdjustFrame[2];    // parameter 3
    constexpr Local kWordEnd = kAdjustFrame[3];    // parameter 4
    constexpr Local kAt = kAdjustFrame[4];
    constexpr Local kStopAt = kAdjustFrame[5];
    constexpr Local kLeft = kAdjustFrame[6];
    constexpr Label kPhone = 2;
    constexpr Label kNextPhone = 3;
    constexpr Label kDone = 4;
    b.bind(kWordStart, 1);
    b.bind(kStemEnd, 2);
    b.bind(kRootEnd, 3);
    b.bind(kWordEnd, 4);
    b.pointer_local(kAt);
    b.pointer_local(kStopAt);
    b.pointer_local(kLeft);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Phonetic input keeps the phones written for it. The
                     // mid vowel first; then the root's phones from its last
                     // back to the word's first: both ends are taken to the
                     // place right after a phone, so that the walk stops at
                     // the word's start, never in the word before (nor, for
                     // a sentence's first word, anywhere outside it).
                if (b.test_var_eq(global::phonology::spr_word, 1) == 0) return b.fail();
                b.call<"mid_vowel_lowering">(kWordStart, kStemEnd, kRootEnd, kWordEnd);
                b.startloop(kDone);
                b.lpta_loadp(kRootEnd);
                b.lpta_movel(Stream::phone);
                b.lpta_storep(kAt);
                b.lpta_loadp(kWordStart);
                b.lpta_movel(Stream::phone);
                b.lpta_storep(kStopAt);
                step = b.forall_to_test(kAt, kStopAt) != 0 ? b.backtrack() : kPhone;
                break;
            case kPhone:  // The phone left of the walk's position: a glide
                          // takes nothing else; otherwise a stop may take an
                          // added vowel, and then perhaps become an affricate.
                          // Epenthesis hands back the stop's right edge, so
                          // the walk goes on left of the stop.
                b.lpta_loadp(kAt);
                if (b.setscan_l(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = kNextPhone;
                    break;
                }
                keep_scan_place(b, kPhone, kLeft);
                if (b.call<"gliding">(kLeft, kAt) != 0 && b.call<"vowel_epenthesis">(kLeft, kAt) == 0) {
                    b.call<"affrication">(kLeft, kAt);
                }
                step = kNextPhone;
                break;
            case kNextPhone:  // On to the phone before, up to the word's start.
                step = b.forto_adv_upto_l(kDone, kNextPhone, kPhone, Stream::phone, kAt, kStopAt) == 2 ? b.backtrack()
                                                                                                        : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- mid_vowel_lowering -----------------------------------------------------

// The verbs whose stressed o is closed before -o and -a and open elsewhere
// (como, coma; come, comem), by their base.
constexpr std::int16_t kAlternatingOVerbs = 71;

// The four edges handed on; the stressed syllable's right edge, the
// stressed vowel's edges, which mid vowel it is, and the end of an m after
// an o.
constexpr auto kLoweringFrame =
    frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kShort, kPointer);

std::int32_t mid_vowel_lowering_steps(RuleBody& b) {
    constexpr Local kWordStart = kLoweringFrame[0];  // parameter 1
    constexpr Local kStemEnd = kLoweringFrame[1];    // parameter 2
    constexpr Local kRootEnd = kLoweringFrame[2];    // parameter 3
    constexpr Local kWordEnd = kLoweringFrame[3];    // parameter 4
    constexpr Local kStressedSyllableEnd = kLoweringFrame[4];
    constexpr Local kVowelRight = kLoweringFrame[5];
    constexpr Local kVowelLeft = kLoweringFrame[6];
    constexpr Local kVowelKind = kLoweringFrame[7];
    constexpr Local kNasalEnd = kLoweringFrame[8];
    constexpr Label kSyllable = 2;
    constexpr Label kVowelSearch = 3;
    constexpr Label kVowel = 4;
    constexpr Label kBlockers = 5;
    constexpr Label kLower = 11;
    b.bind(kWordStart, 1);
    b.bind(kStemEnd, 2);
    b.bind(kRootEnd, 3);
    b.bind(kWordEnd, 4);
    b.pointer_local(kStressedSyllableEnd);
    b.pointer_local(kVowelRight);
    b.pointer_local(kVowelLeft);
    b.numeric_local(kVowelKind);
    b.pointer_local(kNasalEnd);
    b.fence(1, L::phone_rules_fence);
    // Set where a verb's o before m is the verb rule's whatever the class.
    bool alternating_o = false;
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A dictionary's phones are kept as given. The stress
                     // is sought from the syllable holding the root's end,
                     // leftward, so a stressed suffix is never taken.
                if (b.test_var_eq(global::phonology::dict_phones_found, 1) == 0) return b.succeed();
                b.lpta_loadp(kRootEnd);
                if (b.lpta_tstctxtr(Stream::syllable) != 0 || b.setscan_l(Stream::syllable) != 0) return b.succeed();
                step = kSyllable;
                break;
            case kSyllable: {  // The first syllable with any stress value
                               // other than 0: its right edge.
                keep_scan_place(b, kSyllable, kStressedSyllableEnd);
                const bool stressed =
                    b.npush_fld(Stream::syllable, kSyllableValue) == 0 && b.npush_i(0) == 0 && b.if_testneq() == 0;
                if (stressed) {
                    step = kVowelSearch;
                    break;
                }
                if (b.advance_tok() != 0) return b.succeed();
                break;
            }
            case kVowelSearch:  // Its vowel: the first vowel phone leftward.
                b.lpta_loadp(kStressedSyllableEnd);
                if (b.setscan_l(Stream::phone) != 0) return b.succeed();
                step = kVowel;
                break;
            case kVowel: {
                keep_scan_place(b, kVowel, kVowelRight);
                const bool vowel = b.testFldeq(Stream::phone, kPhoneClass, kVowelPhone) == 0;
                if (b.advance_tok() != 0) return b.succeed();
                if (!vowel) break;
                keep_scan_place(b, kVowel, kVowelLeft);
                // Only e and o have an open counterpart.
                b.lpta_loadp(kVowelLeft);
                if (b.setscan_r(Stream::phone) == 0 && b.test_string_s(Stream::phone, 1, L::mid_e_phone) == 0) {
                    b.copyvar(kVowelKind, global::phonology::mid_vowel_e);
                } else {
                    b.lpta_loadp(kVowelLeft);
                    if (b.setscan_r(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, L::mid_o_phone) != 0) {
                        return b.succeed();
                    }
                    b.copyvar(kVowelKind, global::phonology::mid_vowel_o);
                }
                step = kBlockers;
                break;
            }
            case kBlockers:  // A written accent says the quality itself; a
                             // glide or vowel after it, nh after it, or em
                             // and en keep the vowel closed.
                b.lpta_loadp(kVowelRight);
                if (b.setscan_l(Stream::inp) == 0 && (b.testFldeq(Stream::inp, kAccent, kAcute) == 0 ||
                                                     b.testFldeq(Stream::inp, kAccent, kCircumflex) == 0)) {
                    return b.succeed();
                }
                b.lpta_loadp(kVowelRight);
                if (b.setscan_r(Stream::phone) == 0 && (b.testFldeq(Stream::phone, kManner, kGlide) == 0 ||
                                                       b.testFldeq(Stream::phone, kPhoneClass, kVowelPhone) == 0)) {
                    return b.succeed();
                }
                if (letters_after_are(b, kVowelRight, L::lc26, 2)) return b.succeed();
                if (letter_before_is(b, kVowelRight, L::lc16) &&
                    (letter_after_is(b, kVowelRight, L::lc21) || letter_after_is(b, kVowelRight, L::lc27))) {
                    return b.succeed();
                }
                if (letter_before_is(b, kVowelRight, L::lc08)) {
                    // judgement: mid_vowel_lowering an o before n or m is kept
                    // too, as the e is: the stressed o before a nasal
                    // consonant is closed in Brazilian speech (sono, fome,
                    // nome, toma, tome), but in the forms of the verbs whose o
                    // alternates (comer, sumir) it goes to the verb rule,
                    // whatever the word's class: come, comem, some open; como,
                    // coma closed.
                    if (letter_after_is(b, kVowelRight, L::lc27)) return b.succeed();
                    if (letter_after_is(b, kVowelRight, L::lc21)) {
                        keep_scan_place(b, kBlockers, kNasalEnd);
                        if (!span_in_set(b, kWordStart, kNasalEnd, kAlternatingOVerbs)) return b.succeed();
                        alternating_o = true;
                    }
                }
                step = 9;
                break;
            case 9: {  // A verb or an infinitive is decided by the verb rule,
                       // whichever the vowel; other words by the rule of
                       // their vowel.
                b.lpta_loadp(kWordStart);
                const bool verb = b.setscan_r(Stream::word) == 0 && (b.testFldeq(Stream::word, kCategory, kVerb) == 0 ||
                                                                   b.testFldeq(Stream::word, kCat2, kInfinitive) == 0);
                std::int32_t lowered = 0;
                if (verb || alternating_o) {
                    lowered = b.call<"verb_stem_vowel_lowering">(kWordStart, kVowelLeft, kVowelRight, kWordEnd,
                                                                 kVowelKind);
                } else if (b.read(kVowelKind) == b.read(global::phonology::mid_vowel_e)) {
                    lowered = b.call<"nonverb_e_lowering">(kWordStart, kVowelRight, kStemEnd, kRootEnd, kWordEnd);
                } else {
                    lowered = b.call<"nonverb_o_lowering">(kWordStart, kVowelRight, kStemEnd, kRootEnd, kWordEnd);
                }
                if (lowered != 0) return b.succeed();
                step = kLower;
                break;
            }
            case kLower:  // The open vowel in the closed one's place.
                b.lpta_rpta_loadp(kVowelLeft, kVowelRight);
                if (b.read(kVowelKind) == b.read(global::phonology::mid_vowel_e)) {
                    b.insert_2pt_s(Stream::phone, 1, L::lowered_e_phone, 0);
                } else {
                    b.insert_2pt_s(Stream::phone, 1, L::lowered_o_phone, 0);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_phones", kAdjustFrame), &adjust_phones_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mid_vowel_lowering", kLoweringFrame), &mid_vowel_lowering_steps>)

}  // namespace lorvana
