// The word steps of one intonation phrase (rule module f61_16): the
// phrase-dependent word stress, the nuclear accent, the accents of the
// other words and the number words, in this order, and the trace of the
// phrase's normalised text when it is switched on.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kNoTone = value_of(Stream::inton_phr, "nuc_tone", "none");
constexpr std::uint8_t kNoToneZero = value_of(Stream::inton_phr, "nuc_tone", "noneZero");

// The value of the trace switch that prints each phrase.
constexpr std::int16_t kTraceOn = 3;

// adjust_words_in_phrase: the phrase's edges, then the nuclear word's edges.
constexpr auto kAdjustWordsInPhraseFrame = frame(kPointer, kPointer, kPointer, kPointer);
// get_nuclear_accent: the phrase's edges, then the nuclear word's edges (in-out).
constexpr auto kGetNuclearAccentFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t adjust_words_in_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kAdjustWordsInPhraseFrame[0];         // parameter 1
    constexpr Local kEnd = kAdjustWordsInPhraseFrame[1];           // parameter 2
    constexpr Local kNuclearStart = kAdjustWordsInPhraseFrame[2];  // the nuclear word's left edge
    constexpr Local kNuclearEnd = kAdjustWordsInPhraseFrame[3];    // and its right edge
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kNuclearStart);
    b.pointer_local(kNuclearEnd);
    b.no_fence();
    // judgement: language_branches the comparisons of the language code with
    // the other languages' codes only choose between branches of those
    // languages; the code is always Portuguese here, so its path alone is written.

    // No nuclear word yet.
    b.copyvar(kNuclearStart, global::phrasing::null_ptr);
    b.copyvar(kNuclearEnd, global::phrasing::null_ptr);
    // Each step runs whatever the one before it answered: the word stress
    // the phrase calls for, the nucleus (which a phrase without a nuclear
    // tone leaves unset), the other words' accents relative to it, and the
    // number words, whose agreement comes last.
    b.call<"adjust_word_stress">(kStart, kEnd);
    b.call<"get_nuclear_accent">(kStart, kEnd, kNuclearStart, kNuclearEnd);
    b.call<"adjust_accents">(kStart, kEnd, kNuclearStart, kNuclearEnd);
    b.call<"adjust_numbers">(kStart, kEnd);
    // The trace of the phrase's text, once its words are final.
    if (b.test_var_eq(global::normalized_trace_switch, kTraceOn) == 0) b.call<"print_normalized_inp">(kStart, kEnd);
    return b.succeed();
}

std::int32_t get_nuclear_accent_steps(RuleBody& b) {
    constexpr Local kStart = kGetNuclearAccentFrame[0];         // parameter 1
    constexpr Local kEnd = kGetNuclearAccentFrame[1];           // parameter 2
    constexpr Local kNuclearStart = kGetNuclearAccentFrame[2];  // parameter 3 (in-out)
    constexpr Local kNuclearEnd = kGetNuclearAccentFrame[3];    // parameter 4 (in-out)
    constexpr Label kToneless = 1;
    constexpr Label kLastWord = 2;
    constexpr Label kMark = 3;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kNuclearStart, 3);
    b.bind(kNuclearEnd, 4);
    b.no_fence();
    // The scans stay inside the phrase.
    b.fence(1, constant::phrasing::phrase_fence);
    // judgement: language_branches the comparison with another language's
    // code selects only that language's branch; Portuguese takes this one.
    for (Label step = kToneless;;) {
        switch (step) {
            case kToneless:  // A phrase whose nuclear tone says it has no
                             // nucleus (a vocative, say) gets none.
                b.starttest(kLastWord);
                b.lpta_loadp(kStart);
                if (b.setscan_r(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                if ((b.testFldeq(Stream::inton_phr, kNucTone, kNoTone) == 0 ||
                     b.testFldeq(Stream::inton_phr, kNucTone, kNoToneZero) == 0) &&
                    b.advance_tok() == 0) {
                    return b.fail();
                }
                step = b.backtrack();
                break;
            case kLastWord:  // The search for the nucleus starts from the
                             // phrase's last word: its end is the phrase's
                             // end, its start one word left of it (kept as
                             // it came when the phrase has no word).
                b.copyvar(kNuclearEnd, kEnd);
                b.starttest(kMark);
                b.lpta_loadp(kEnd);
                if (b.setscan_l(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kMark, kNuclearStart);
                step = kMark;
                break;
            case kMark:  // The nuclear word is marked and its edges come back.
                b.call<"mark_nuclear_accent">(kStart, kEnd, kNuclearStart, kNuclearEnd);
                b.write_back(kNuclearStart, 3);
                b.write_back(kNuclearEnd, 4);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_words_in_phrase", kAdjustWordsInPhraseFrame), &adjust_words_in_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_nuclear_accent", kGetNuclearAccentFrame), &get_nuclear_accent_steps>)

}  // namespace lorvana
