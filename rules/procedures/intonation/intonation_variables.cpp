// The intonation state of the phrase, the word and the syllable: where the
// current word and syllable lie relative to the phrase's nucleus, the
// nuclear tone, and the phrase-level values the tone procedures start
// from.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;

// Keeps a position for the word and one for the syllable, each moving from before the nucleus, to
// it, to after it. The phrase step resets both and then has the nuclear word searched for, which
// fixes nuclear_word_start and nuclear_tone_kind. The word step compares each word's start with
// that place, and the syllable step reads the word's position, so the calls must run in the order
// phrase, word, syllable. The word and syllable steps move their position from the value the last
// call left, so each must run once per unit, from left to right.
constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAccValu = field_of(Stream::word, "acc_valu");

// A value of a unit's enumerated field and the tone code it stands for.
struct ToneOf {
    std::uint8_t value;
    // A reference to the global holding the code, which copy_tone hands on to copyvar.
    const GlobalEntry& code;
};
constexpr ToneOf kPhraseTones[] = {
    {value_of(Stream::inton_phr, "nuc_tone", "H"), global::intonation::tone_high},
    {value_of(Stream::inton_phr, "nuc_tone", "L"), global::intonation::tone_low},
    {value_of(Stream::inton_phr, "nuc_tone", "LSH"), global::intonation::tone_low_star_high},
    {value_of(Stream::inton_phr, "nuc_tone", "LHS"), global::intonation::tone_low_high_star},
    {value_of(Stream::inton_phr, "nuc_tone", "HSL"), global::intonation::tone_high_star_low},
    {value_of(Stream::inton_phr, "nuc_tone", "HLS"), global::intonation::tone_high_low_star},
};
// Maps to the same six globals as kPhraseTones, so later comparisons with nuclear_tone_kind work
// alike whether the tone came from the word or from the phrase.
constexpr ToneOf kWordAccents[] = {
    {value_of(Stream::word, "acc_valu", "h"), global::intonation::tone_high},
    {value_of(Stream::word, "acc_valu", "l"), global::intonation::tone_low},
    {value_of(Stream::word, "acc_valu", "lsh"), global::intonation::tone_low_star_high},
    {value_of(Stream::word, "acc_valu", "lhs"), global::intonation::tone_low_high_star},
    {value_of(Stream::word, "acc_valu", "hsl"), global::intonation::tone_high_star_low},
    {value_of(Stream::word, "acc_valu", "hls"), global::intonation::tone_high_low_star},
};
// These two values have no row in kPhraseTones; they are tested before the table is searched and
// lead straight to kNoTone.
constexpr std::uint8_t kNoneTone = value_of(Stream::inton_phr, "nuc_tone", "none");
constexpr std::uint8_t kNoneZeroTone = value_of(Stream::inton_phr, "nuc_tone", "noneZero");

// The tone code for the unit at the scan position, or false when its
// field holds none of the table's values.
template <std::size_t N>
bool copy_tone(RuleBody& b, Stream s, std::uint8_t k, const ToneOf (&table)[N], Var into) {
    // testFldeq returns 0 on a match. When no row matches, `into` is left as it was, so a caller
    // that needs a value must supply it after a false return.
    for (const ToneOf& t : table) {
        if (b.testFldeq(s, k, t.value) == 0) {
            b.copyvar(into, t.code);
            return true;
        }
    }
    return false;
}

// ---- init_phrase_inton_vars() ------------------------------------------------------

constexpr auto kPhraseVarsFrame = frame(kPointer);

std::int32_t init_phrase_inton_vars_steps(RuleBody& b) {
    constexpr Local kEnd = kPhraseVarsFrame[0];  // the phrase's end, for the estimate
    b.pointer_local(kEnd);
    b.fence(0, constant::intonation::intonation_fence);
    b.move_i(global::intonation::postnuc_step_percent, 25);
    b.move_i(global::intonation::phrase_first_peak, 1);
    // Both positions must be reset before init_nuclwrd_vars runs, since for a phrase without a
    // nuclear tone it sets them to position_after; resetting them later would undo that.
    b.copyvar(global::intonation::word_nucl_position, global::intonation::position_before);
    b.copyvar(global::intonation::syll_nucl_position, global::intonation::position_before);
    b.move_i(global::intonation::phrase_peak_flag, 0);
    // A starting value only: por_first_postnucl_accent or por_phr_initial_F0 replaces it with a
    // height. Such a height can itself be negative, for instance -25 after a strong break, so the
    // sign alone does not tell the two apart.
    b.move_i(global::intonation::first_postnuc_value, -1);
    b.copyvar(kEnd, global::intonation::phrase_end);
    b.call<"estimate_nsylls">(global::intonation::phrase_start, kEnd, global::intonation::phrase_syll_estimate);
    b.call<"init_voice_vars">();
    b.call<"init_nuclwrd_vars">();
    return b.succeed();
}

// ---- init_nuclwrd_vars() -----------------------------------------------------------

constexpr auto kNuclwrdFrame = frame(kShort);

// Walks the words from the phrase's end towards its start and stops at the first that passes the
// stress test. In a phrase of three words where only the first two pass, the third is tried and
// rejected and the second becomes the nuclear word. A failed test goes through backtrack(), which
// resumes at the label most recently set up for it.
std::int32_t init_nuclwrd_vars_steps(RuleBody& b) {
    constexpr Local kPhraseTone = kNuclwrdFrame[0];  // the code of the phrase's nuclear tone
    constexpr Label kFindWord = 2;
    constexpr Label kWordHead = 3;
    constexpr Label kWordTry = 4;
    constexpr Label kWordNext = 5;
    constexpr Label kNoTone = 6;
    constexpr Label kDone = 7;
    b.numeric_local(kPhraseTone);
    b.fence(0, constant::intonation::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The phrase's nuclear tone; "none" and "noneZero" make
                     // every syllable postnuclear.
                b.copyvar(global::intonation::nuclear_word_start, global::intonation::nil_ptr);
                // Without an intonation phrase unit at phrase_start the search for a word still
                // goes ahead.
                b.starttest(kFindWord);
                b.lpta_loadp(global::intonation::phrase_start);
                if (b.setscan_r(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                if (b.testFldeq(Stream::inton_phr, kNucTone, kNoneTone) == 0 ||
                    b.testFldeq(Stream::inton_phr, kNucTone, kNoneZeroTone) == 0) {
                    step = kNoTone;
                    break;
                }
                // Held in a local because the nuclear word's own accent takes precedence: a word
                // marked "hsl" in a phrase marked "L" yields tone_high_star_low.
                copy_tone(b, Stream::inton_phr, kNucTone, kPhraseTones, kPhraseTone);
                step = kFindWord;
                break;
            case kFindWord:  // The nuclear word: the rightmost of the phrase
                             // stressed enough to carry an accent.
                b.starttest(kNoTone);
                b.lpta_loadp(global::intonation::phrase_end);
                step = b.setscan_l(Stream::word) != 0 ? b.backtrack() : kWordHead;
                break;
            case kWordHead:  // Back at the phrase's start: no such word.
                b.bspush_ca_scan_boa(kWordTry);
                b.lpta_loadp(global::intonation::phrase_start);
                // Short of the phrase's start, the plain backtrack() resumes at kWordTry, pushed
                // just above; at the start that try must be dropped, or the scan would go on past
                // the phrase.
                step = b.test_ptr() == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kWordTry:
                b.bspop_boa();
                b.bspush_ca_scan(kWordNext);
                b.npush_v(global::intonation::accent_stress_threshold);
                b.npush_fld(Stream::word, kStressLevel);
                if (b.if_testge() != 0) {
                    step = b.backtrack();
                    break;
                }
                // Its accent gives the tone; an accent of "r" or none keeps
                // the phrase's own nuclear tone.
                if (!copy_tone(b, Stream::word, kAccValu, kWordAccents, global::intonation::nuclear_tone_kind)) {
                    b.copyvar(global::intonation::nuclear_tone_kind, kPhraseTone);
                }
                // The scan runs leftwards, so only after passing the word does it stand at the
                // word's start, the place init_word_inton_vars compares with word_start.
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kDone, global::intonation::nuclear_word_start);
                step = kDone;
                break;
            case kWordNext:
                // Steps over the rejected word to the next one on its left; if the scan cannot
                // move, the search ends as it does at the phrase's start.
                step = b.advance_tok() != 0 ? b.backtrack() : kWordHead;
                break;
            case kNoTone:  // No nuclear tone, or no word to carry one: the
                           // whole phrase counts as postnuclear.
                b.copyvar(global::intonation::nuclear_tone_kind, global::intonation::nuclear_tone_none);
                b.copyvar(global::intonation::syll_nucl_position, global::intonation::position_after);
                b.copyvar(global::intonation::word_nucl_position, global::intonation::position_after);
                // Gives set_first_postnuc_value a place to count words from, here the phrase's
                // first word.
                b.copyvar(global::intonation::nuclear_word_start, global::intonation::phrase_start);
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- init_word_inton_vars() --------------------------------------------------------

std::int32_t init_word_inton_vars_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    // Read once, so a call moves the position by one step at most. With the second of three words
    // nuclear, the calls give before, at, after.
    const std::int32_t word = b.read(global::intonation::word_nucl_position);
    // Position_after is final until the next phrase. The check against it in the second branch
    // matters when there is no nuclear tone: nuclear_word_start then equals phrase_start, and the
    // first word would otherwise be taken for the nuclear word.
    if (word == b.read(global::intonation::position_at)) {
        // The word after the nuclear word.
        b.copyvar(global::intonation::word_nucl_position, global::intonation::position_after);
    } else if (word != b.read(global::intonation::position_after) &&
               same_place(b, global::intonation::word_start, global::intonation::nuclear_word_start)) {
        b.copyvar(global::intonation::word_nucl_position, global::intonation::position_at);
    }
    return b.succeed();
}

// ---- init_syll_inton_vars() --------------------------------------------------------

std::int32_t init_syll_inton_vars_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    // Both pointers are cleared for each syllable, so no place from the syllable before carries
    // over.
    b.copyvar(global::intonation::t1_ptr, global::intonation::nil_ptr);
    b.copyvar(global::intonation::t2_ptr, global::intonation::nil_ptr);
    const std::int32_t syll = b.read(global::intonation::syll_nucl_position);
    // In a nuclear word of three syllables stressed on the second, the calls give before, at,
    // just_after, and the next word's first syllable gets after. The last branch needs
    // word_nucl_position and syll_stress_position already set for this syllable; it cannot apply
    // in a phrase without a nuclear tone, whose word position stays at position_after.
    if (syll == b.read(global::intonation::position_at)) {
        b.copyvar(global::intonation::syll_nucl_position, global::intonation::position_just_after);
    } else if (syll == b.read(global::intonation::position_just_after)) {
        b.copyvar(global::intonation::syll_nucl_position, global::intonation::position_after);
    } else if (b.read(global::intonation::word_nucl_position) == b.read(global::intonation::position_at) &&
               b.read(global::intonation::syll_stress_position) == b.read(global::intonation::position_at)) {
        // The stressed syllable of the nuclear word.
        b.copyvar(global::intonation::syll_nucl_position, global::intonation::position_at);
    }
    return b.succeed();
}

}  // namespace

// Each body is registered with the frame its steps take their locals from; the word and syllable
// steps work on globals alone and so have none.
LORVANA_RULE_BODY(BodyOf<body_shape("init_phrase_inton_vars", kPhraseVarsFrame), &init_phrase_inton_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_nuclwrd_vars", kNuclwrdFrame), &init_nuclwrd_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_word_inton_vars", kNoLocals), &init_word_inton_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_syll_inton_vars", kNoLocals), &init_syll_inton_vars_steps>)

}  // namespace lorvana
