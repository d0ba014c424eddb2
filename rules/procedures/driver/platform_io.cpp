// Rule module f61_02, the platform side: the logical files, the flush
// entry, the prompt hook and the phoneme marks.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_place;

// Logical files by their number in the language's list of names.
constexpr std::int32_t kWordsIn = 6;   // the engine input
constexpr std::int32_t kSprOut = 8;    // the rules' text output
constexpr std::int32_t kErrorOut = 11; // the error output

// A read that reached the end of the input leaves the end marker "^".
constexpr std::int32_t kInputEndMarker = value_of(Stream::inp, "name", "^");
// The mark that closes a sentence on the phoneme output.
constexpr std::int32_t kSentenceMark = value_of(Stream::inp, "name", "\xA4");
static_assert(kInputEndMarker == 90 && kSentenceMark == 197);

constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");

// init_platform: the stream count, then a token of inp and one of
// char_count that name the non-sequential streams.
constexpr auto kInitPlatformFrame = frame(kShort, token_of(Stream::inp), token_of(Stream::char_count));
constexpr Local kNonSequentialCount = kInitPlatformFrame[0];
constexpr Local kInpStream = kInitPlatformFrame[1];
constexpr Local kCharCountStream = kInitPlatformFrame[2];

// PhonemeIndex: start and end, time and rate, a phone token and an inp token.
constexpr auto kPhonemeIndexFrame =
    frame(kPointer, kPointer, kShort, kShort, token_of(Stream::phone), token_of(Stream::inp));
constexpr Local kRangeStart = kPhonemeIndexFrame[0];  // parameter 1
constexpr Local kRangeEnd = kPhonemeIndexFrame[1];    // parameter 2
constexpr Local kMarkTime = kPhonemeIndexFrame[2];
constexpr Local kRate = kPhonemeIndexFrame[3];
constexpr Local kFirstPhone = kPhonemeIndexFrame[4];
constexpr Local kSentenceEndMark = kPhonemeIndexFrame[5];

std::int32_t init_platform_steps(RuleBody& b) {
    b.numeric_local(kNonSequentialCount);
    b.token_local(kInpStream);
    b.token_local(kCharCountStream);
    b.no_fence();
    for (Label step = 0;;) {
        switch (step) {
            case 0:  // Bind the logical files (done once per context); when
                     // that fails, nothing else is done.
                b.starttest(1);
                b.bspush_ca_boa(2);
                step = b.initializeIO() == 0 ? b.backtrack(1) : b.backtrack(0);
                break;
            case 1:  // Output is written lazily. Input and character counts
                     // are the streams whose units need not follow one
                     // another in order.
                b.turnLazyWriteOn();
                b.starttest(4);
                b.move_i(kNonSequentialCount, 2);
                step = b.setNonSequential(kNonSequentialCount, kInpStream, kCharCountStream) != 0 ? b.backtrack() : 4;
                break;
            case 2:  // The files could not be bound.
                b.bspop_boa();
                return b.fail();
            case 4:  // Open the engine input, the text output and the error
                     // output (an open that fails aborts the rules).
                b.open_input(kWordsIn);
                b.open_output(kSprOut);
                b.open_output(kErrorOut);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t RuvelProc_flush_steps(RuleBody& b) {
    b.no_fence();
    // The processed sentence leaves the structure, the character count
    // starts again, and whatever input is left unread is thrown away.
    b.call<"init_ruvel">();
    b.move_i(global::char_count_value, 0);
    b.call<"read_end">();
    return b.succeed();
}

std::int32_t read_end_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 0;;) {
        switch (step) {
            case 0:  // A loop over the values left in the input.
                b.startloop(1);
                step = 2;
                break;
            case 1:  // The loop is over.
                return b.succeed();
            case 2:
            case 3:  // Read the next value; while one is read, read again.
                b.starttest(3);
                b.bspush_ca_boa(4);
                step = b.read_tvar(kWordsIn, global::input_token) == 0 ? b.backtrack(1) : b.backtrack(0);
                break;
            case 4:  // The input is exhausted: the end marker stands in the
                     // input token.
                b.bspop_boa();
                b.settvar_s(global::input_token, kInputEndMarker);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t close_platform_steps(RuleBody& b) {
    b.no_fence();
    b.closeIO();
    return b.succeed();
}

std::int32_t print_prompt_steps(RuleBody& b) {
    // The input reader shows no prompt.
    b.no_fence();
    return b.succeed();
}

std::int32_t PhonemeIndex_steps(RuleBody& b) {
    b.bind(kRangeStart, 1);
    b.bind(kRangeEnd, 2);
    b.numeric_local(kMarkTime);
    b.numeric_local(kRate);
    b.token_local(kFirstPhone);  // name 0: the gap, when no phone follows
    b.token_local(kSentenceEndMark);
    b.no_fence();
    for (Label step = 0;;) {
        switch (step) {
            case 0:  // The voice's rate; the first phone right of the start.
                b.copyvar(kRate, field(global::klatt_template, kSampleRate));
                b.lpta_loadp(kRangeStart);
                if (b.setscan_r(Stream::phone) == 0 && b.advance_tok() == 0) b.savetok(kFirstPhone);
                step = 1;
                break;
            case 1:  // The range's phoneme mark, at the range's start.
                b.starttest(2);
                b.move_i(kMarkTime, 0);
                step = b.placePhoneme(kFirstPhone, kMarkTime, kRate) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // Does the range close the sentence?
                if (!same_place(b, kRangeEnd, global::sentence_end)) return b.succeed();
                // It does: the sentence mark follows.
                b.settvar_s(kSentenceEndMark, kSentenceMark);
                b.starttest(3);
                b.move_i(kMarkTime, 0);
                step = b.placePhonemeText(kSentenceEndMark, kMarkTime, kRate) != 0 ? b.backtrack() : 3;
                break;
            case 3:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("init_platform", kInitPlatformFrame), &init_platform_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_flush", kNoLocals), &RuvelProc_flush_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("read_end", kNoLocals), &read_end_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("close_platform", kNoLocals), &close_platform_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_prompt", kNoLocals), &print_prompt_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("PhonemeIndex", kPhonemeIndexFrame), &PhonemeIndex_steps>)

}  // namespace lorvana
