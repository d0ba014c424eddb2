// The entry of the intonation rules, run once per syllable after its
// durations: it keeps the phrase, word and syllable variables, gives a
// syllable with primary stress its tone, and lets the pending targets,
// the phrase-final tones and the voice-change points be written. Also the
// test of a tone-bearing syllable and the word's most stressed syllable.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {


// ---- generate_intonation() ---------------------------------------------------------

std::int32_t generate_intonation_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    const bool word_start = b.read(global::intonation::syll_index_in_word) == 1;
    const bool phrase_start = b.read(global::intonation::syll_index_in_phrase) == 1;
    // The voice-change check of a new word comes before the phrase's voice
    // settings are made.
    if (word_start) b.call<"add_f0_for_new_voice">();
    if (phrase_start) b.call<"init_phrase_inton_vars">();
    if (word_start) b.call<"init_word_inton_vars">();
    b.call<"init_syll_inton_vars">();
    if (phrase_start) b.call<"phr_initial_F0">();
    if (b.call<"is_target_syll">() == 0) {
        // One tone per stressed syllable, by its place relative to the
        // nucleus; a phrase without a nuclear tone is postnuclear throughout.
        const std::int32_t place = b.read(global::intonation::syll_nucl_position);
        if (place == b.read(global::intonation::position_at)) {
            b.call<"nucl_f0">();
        } else if (place == b.read(global::intonation::position_just_after) ||
                   b.read(global::intonation::nuclear_tone_kind) == b.read(global::intonation::nuclear_tone_none)) {
            b.call<"postnucl_f0">();
        } else if (place == b.read(global::intonation::position_before)) {
            b.call<"prenucl_f0">();
        } else {
            b.call<"postnucl_f0">();
        }
    }
    b.call<"first_postnucl_accent">();
    b.call<"insert_target_t3">();
    b.call<"insert_phrase_final_tones">();
    if (b.read(global::intonation::syll_is_word_final) == b.read(global::intonation::TRUE)) {
        b.call<"add_f0_for_next_voice">();
    }
    return b.succeed();
}

// ---- is_target_syll() --------------------------------------------------------------

// A tone target sits on a syllable with primary stress only.
std::int32_t is_target_syll_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    return b.test_var_eq(global::intonation::syll_stress, 1) == 0 ? b.succeed() : b.fail();
}

// ---- find_most_stressed_syll() -----------------------------------------------------

// The rightmost syllable of the word with the main stress, else its first.
std::int32_t find_most_stressed_syll_steps(RuleBody& b) {
    constexpr Label kHead = 2;
    constexpr Label kTry = 3;
    constexpr Label kNext = 4;
    constexpr Label kFound = 5;
    constexpr Label kFirst = 6;
    b.fence(0, constant::intonation::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The syllables leftward from the word's end.
                b.starttest(kFirst);
                b.lpta_loadp(global::intonation::syll_word_end);
                step = b.setscan_l(Stream::syllable) != 0 ? b.backtrack() : kHead;
                break;
            case kHead:  // Back at the word's start: none of its syllables.
                b.bspush_ca_scan_boa(kTry);
                b.lpta_loadp(global::intonation::syll_word_start);
                step = b.test_ptr() == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kTry:  // A syllable of the stress looked for: its left edge.
                b.bspop_boa();
                b.bspush_ca_scan(kNext);
                if (b.test_string_i(Stream::syllable, 1, constant::intonation::primary_stress) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kFound, global::intonation::stressed_syll);
                step = kFound;
                break;
            case kNext:
                step = b.advance_tok() != 0 ? b.backtrack() : kHead;
                break;
            case kFound:
                return b.succeed();
            case kFirst:
                b.copyvar(global::intonation::stressed_syll, global::intonation::syll_word_start);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("generate_intonation", kNoLocals), &generate_intonation_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_target_syll", kNoLocals), &is_target_syll_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("find_most_stressed_syll", kNoLocals), &find_most_stressed_syll_steps>)

}  // namespace lorvana
