// Rule module f61_15, forced synthesis: once the input held for the
// sentence reaches max_input_chars characters, the sentence is closed at
// the next token boundary so that synthesis can start; inside a spelled
// span the speller is stopped at the name that reaches the limit.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");

// The token classes whose count is brought up to date after each token:
// those that make words. None set (0) and the punctuation classes (10
// and above) leave the count of the last call standing.
constexpr std::int32_t kFirstWordClass = 1;
constexpr std::int32_t kLastWordClass = 9;

// forced_synthesis: the position after the token just normalised.
constexpr auto kForcedSynthesisFrame = frame(kPointer);
// single_chars_forced_syn: before and after the name just inserted, the
// end (in and out), the characters up to it (in and out) and those not
// yet spelled.
constexpr auto kSingleCharsForcedFrame = frame(kPointer, kPointer, kPointer, kShort, kShort);

std::int32_t forced_synthesis_steps(RuleBody& b) {
    constexpr Local kPos = kForcedSynthesisFrame[0];  // parameter 1
    constexpr Label kClose = 8;
    b.bind(kPos, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A spelled span has already reached the limit: close at once.
                if (b.read(global::text::forced_synthesis_flag) == 1) {
                    step = kClose;
                    break;
                }
                step = 2;
                break;
            case 2:  // A sentence-final break is pending after the token: no cut here.
                     // judgement: phr_type_11 the threshold 11 is read from its constant
                if (b.read(global::text::phrase_type) >= b.read(global::text::phr_type_11)) return b.fail();
                step = 3;
                break;
            case 3:  // The last token of input that has all come in: nothing to force.
                if (b.read(global::text::token_at_input_end) == 1 && b.read(global::text::input_exhausted) == 1) {
                    return b.fail();
                }
                step = 4;
                break;
            case 4:  // Cut only between counted input tokens, never inside one.
                b.lpta_loadp(kPos);
                if (b.setscan_l(Stream::char_count) != 0) return b.fail();
                step = 5;
                break;
            case 5:  // Never in front of a punctuation mark.
                b.lpta_loadp(kPos);
                if (b.setscan_r(Stream::inp) == 0 && b.testFldeq(Stream::inp, kCharacterType, kPunct) == 0 &&
                    b.advance_tok() == 0) {
                    return b.fail();
                }
                step = 6;
                break;
            case 6: {  // The count, brought up to date after a token that made words.
                       // judgement: letter_seq_kind_1 the kind 1 is read from its constant
                const std::int32_t c = b.read(global::text::token_class);
                if (b.read(global::text::letter_seq_kind) != b.read(global::text::letter_seq_kind_1) &&
                    c >= kFirstWordClass && c <= kLastWordClass) {
                    b.call<"count_input">(global::text::input_char_count);
                }
                step = 7;
                break;
            }
            case 7:  // Short of the limit: the sentence goes on.
                if (b.read(global::text::input_char_count) < b.read(global::text::max_input_chars)) return b.fail();
                step = kClose;
                break;
            case kClose:
                b.call<"create_sentence">(kPos);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t single_chars_forced_syn_steps(RuleBody& b) {
    constexpr Local kBeforeName = kSingleCharsForcedFrame[0];  // parameter 1
    constexpr Local kAfterName = kSingleCharsForcedFrame[1];   // parameter 2
    constexpr Local kEnd = kSingleCharsForcedFrame[2];         // parameter 3 (in and out)
    constexpr Local kBefore = kSingleCharsForcedFrame[3];      // parameter 4 (in and out)
    constexpr Local kRest = kSingleCharsForcedFrame[4];        // parameter 5
    b.bind(kBeforeName, 1);
    b.bind(kAfterName, 2);
    b.bind(kEnd, 3);
    b.bind(kBefore, 4);
    b.bind(kRest, 5);
    b.no_fence();
    // The name just inserted counts among the characters before.
    b.call<"count_cumulative_chars">(kBeforeName, kAfterName, kBefore);
    // The span spelled to its end would reach the limit: stop after this
    // name, and let the next forced_synthesis close the sentence.
    const auto spelled = static_cast<std::int16_t>(b.read(kBefore) + b.read(kRest));
    if (spelled >= b.read(global::text::max_input_chars)) {
        b.assign(global::text::forced_synthesis_flag, 1);
        b.copyvar(kEnd, kAfterName);
    }
    b.write_back(kEnd, 3);
    b.write_back(kBefore, 4);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("forced_synthesis", kForcedSynthesisFrame), &forced_synthesis_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("single_chars_forced_syn", kSingleCharsForcedFrame), &single_chars_forced_syn_steps>)

}  // namespace lorvana
